// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import com.morvex.open.dlsdk.TaskState;

/**
 * A task's state as the engine reported it at one moment ({@code getTaskState}), as an immutable value.
 * The numbers keep the engine's units and bit patterns; what a state code or an error code means is the
 * engine's to say, and this package interprets none of them.
 */
public final class TaskStatus {
    private final long speed;
    private final int stateCode;
    private final long totalSize;
    private final long downloadedSize;
    private final int taskErrCode;
    private final int taskTokenErr;

    private TaskStatus(long speed, int stateCode, long totalSize, long downloadedSize, int taskErrCode,
                       int taskTokenErr) {
        this.speed = speed;
        this.stateCode = stateCode;
        this.totalSize = totalSize;
        this.downloadedSize = downloadedSize;
        this.taskErrCode = taskErrCode;
        this.taskTokenErr = taskTokenErr;
    }

    /**
     * A state of the given values, as {@code getTaskState} would report them: for tests of code that
     * receives states, such as a listener.
     *
     * @param speed the current speed, in the engine's unit
     * @param stateCode the engine's state code, 0 to 255
     * @param totalSize the download's total size
     * @param downloadedSize the bytes downloaded so far
     * @param taskErrCode the engine's error code for the task
     * @param taskTokenErr the engine's token error for the task
     * @return the state
     * @throws IllegalArgumentException when the state code is not within 0 to 255
     */
    public static TaskStatus of(long speed, int stateCode, long totalSize, long downloadedSize, int taskErrCode,
                                int taskTokenErr) {
        if (stateCode < 0 || stateCode > 255) {
            throw new IllegalArgumentException("a state code is within 0 to 255: " + stateCode);
        }
        return new TaskStatus(speed, stateCode, totalSize, downloadedSize, taskErrCode, taskTokenErr);
    }

    /** The values of a state record the engine wrote. */
    static TaskStatus of(TaskState state) {
        return new TaskStatus(state.speed, state.stateCode, state.totalSize, state.downloadedSize, state.taskErrCode,
                              state.taskTokenErr);
    }

    /** Whether {@code state} holds exactly these six values: no new value is made to find out. */
    boolean sameAs(TaskState state) {
        return speed == state.speed && stateCode == state.stateCode && totalSize == state.totalSize
                && downloadedSize == state.downloadedSize && taskErrCode == state.taskErrCode
                && taskTokenErr == state.taskTokenErr;
    }

    /**
     * The current speed, in the engine's unit.
     *
     * @return the speed
     */
    public long speed() {
        return speed;
    }

    /**
     * The engine's state code, 0 to 255; its meaning is the engine's.
     *
     * @return the state code
     */
    public int stateCode() {
        return stateCode;
    }

    /**
     * The download's total size, in bytes as the engine counts them.
     *
     * @return the total size
     */
    public long totalSize() {
        return totalSize;
    }

    /**
     * The bytes downloaded so far.
     *
     * @return the downloaded size
     */
    public long downloadedSize() {
        return downloadedSize;
    }

    /**
     * The engine's error code for the task; its meaning is the engine's.
     *
     * @return the error code
     */
    public int taskErrCode() {
        return taskErrCode;
    }

    /**
     * The engine's token error for the task; its meaning is the engine's.
     *
     * @return the token error
     */
    public int taskTokenErr() {
        return taskTokenErr;
    }

    @Override
    public boolean equals(Object other) {
        if (!(other instanceof TaskStatus)) return false;
        TaskStatus o = (TaskStatus) other;
        return speed == o.speed && stateCode == o.stateCode && totalSize == o.totalSize
                && downloadedSize == o.downloadedSize && taskErrCode == o.taskErrCode
                && taskTokenErr == o.taskTokenErr;
    }

    @Override
    public int hashCode() {
        long h = speed;
        h = 31 * h + stateCode;
        h = 31 * h + totalSize;
        h = 31 * h + downloadedSize;
        h = 31 * h + taskErrCode;
        h = 31 * h + taskTokenErr;
        return Long.hashCode(h);
    }

    @Override
    public String toString() {
        return "TaskStatus[state " + stateCode + ", " + downloadedSize + " of " + totalSize + " bytes, speed "
                + speed + ", error " + taskErrCode + ", token error " + taskTokenErr + "]";
    }
}
