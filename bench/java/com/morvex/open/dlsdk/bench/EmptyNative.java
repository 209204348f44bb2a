// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.IntHolder;
import com.morvex.open.dlsdk.LongHolder;
import com.morvex.open.dlsdk.P2spTaskParam;
import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TaskState;

/**
 * Benchmark only: the seventeen signatures of TrovDownloadAPI with native bodies that do nothing.
 */
public final class EmptyNative {
    static {
        System.loadLibrary("jni_pelorn_bench");
    }

    private EmptyNative() {}

    public static native int init(InitParam param);

    public static native int uninit();

    public static native int login(String text, StringHolder answer);

    public static native int version(StringHolder version);

    public static native int createP2spTask(P2spTaskParam param, LongHolder taskId);

    public static native int startTask(long taskId);

    public static native int stopTask(long taskId);

    public static native int deleteTask(long taskId, boolean deleteFiles);

    public static native int getTaskState(long taskId, TaskState state);

    public static native int getUnfinishedTask(long[] ids, IntHolder count);

    public static native int getFinishedTask(long[] ids, IntHolder count);

    public static native int getTaskInfo(long taskId, String key, StringHolder info);

    public static native int setConcurrentTaskCount(int count);

    public static native int setDownloadSpeedLimit(int limit);

    public static native int setUploadSpeedLimit(int limit);

    public static native int setUploadSwitch(int value);

    public static native int setDynamicLinkAcceleration(boolean enabled);
}
