// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.testkit;

import java.util.ArrayList;
import java.util.Iterator;
import java.util.List;

/** The codes a test scripted for calls: from the next call or from every call, of one task or of any. */
final class ScriptedCodes {
    private static final class Entry {
        final Call call;
        final boolean anyTask;
        final long taskId;
        final int code;
        final boolean once;

        Entry(Call call, boolean anyTask, long taskId, int code, boolean once) {
            this.call = call;
            this.anyTask = anyTask;
            this.taskId = taskId;
            this.code = code;
            this.once = once;
        }
    }

    private final List<Entry> entries = new ArrayList<>();

    void add(Call call, boolean anyTask, long taskId, int code, boolean once) {
        entries.add(new Entry(call, anyTask, taskId, code, once));
    }

    void clear() {
        entries.clear();
    }

    /**
     * The code scripted for this call, or 0: of the first entry that matches, in the order they were
     * scripted; an entry for the next call only is used up.
     */
    int take(Call call, boolean hasTask, long taskId) {
        for (Iterator<Entry> it = entries.iterator(); it.hasNext();) {
            Entry e = it.next();
            if (e.call != call || !(e.anyTask || (hasTask && e.taskId == taskId))) continue;
            if (e.once) it.remove();
            return e.code;
        }
        return 0;
    }
}
