// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.IntHolder;
import com.morvex.open.dlsdk.LongHolder;
import com.morvex.open.dlsdk.P2spTaskParam;
import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TaskState;
import java.util.Arrays;

/**
 * The Java objects one op passes and fills: the same for every contender, fresh for every op (so
 * two threads never write the same object).
 */
public final class Fixture {
    public static final long TASK_ID = 0x1000;
    public static final String LOGIN_TEXT = "guest";

    public final InitParam init = new InitParam("bench-app", "1.0.0", "/tmp/pelorn-bench.cfg", 1);
    public final P2spTaskParam task =
            new P2spTaskParam("/tmp/downloads", "file-0001.bin", "https://example.com/downloads/file-0001.bin");
    public final StringHolder text = new StringHolder();
    public final LongHolder id = new LongHolder();
    public final IntHolder count = new IntHolder();
    public final TaskState state = new TaskState();
    public final long[] ids = new long[8];

    /** What the calls left in the objects, to compare contenders. */
    public String describe() {
        return "text=" + text.value + " id=" + id.value + " count=" + count.value + " state=" + state.speed + ","
                + state.stateCode + "," + state.totalSize + "," + state.downloadedSize + "," + state.taskErrCode + ","
                + state.taskTokenErr + " ids=" + Arrays.toString(Arrays.copyOf(ids, 2));
    }
}
