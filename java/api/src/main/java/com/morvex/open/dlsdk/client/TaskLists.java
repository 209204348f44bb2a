// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import com.morvex.open.dlsdk.IntHolder;
import com.morvex.open.dlsdk.TrovDownloadAPI;

/**
 * Reading a task list whole. The engine writes as many ids as the array holds and reports how many it has;
 * when tasks appeared since the array was sized, the count is larger than the array, and the list is read
 * again into a larger one until the count fits. Nothing is made when the array is large enough.
 */
final class TaskLists {
    /** The array's length for a first reading of a list with no size known. */
    static final int FIRST_CAPACITY = 16;

    private TaskLists() {}

    /**
     * Reads the finished or the unfinished list whole; the caller has entered the engine.
     *
     * @param calls the engine
     * @param finished which list
     * @param ids the array to read into first
     * @param count receives the number of ids
     * @return {@code ids}, or a larger array when the list did not fit: its first {@code count.value}
     *     entries are the list
     * @throws EngineException when the call returns a code other than 0
     */
    static long[] read(EngineCalls calls, boolean finished, long[] ids, IntHolder count) {
        while (true) {
            int result = finished ? calls.getFinishedTask(ids, count) : calls.getUnfinishedTask(ids, count);
            if (result != TrovDownloadAPI.OK) {
                throw EngineException.of(result, finished ? "getFinishedTask" : "getUnfinishedTask", "");
            }
            if (count.value < 0) count.value = 0;
            if (count.value <= ids.length) return ids;
            ids = new long[grown(count.value)];
        }
    }

    /** Room for {@code count} ids and some that may appear before the next reading. */
    private static int grown(int count) {
        return (int) Math.min(Integer.MAX_VALUE - 8L, count + (count >> 3) + 8L);
    }
}
