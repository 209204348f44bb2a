// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

/**
 * A task's progress, written by {@code TrovDownloadAPI.getTaskState} when the engine succeeds. Numbers
 * keep the engine's bit patterns and units; only {@link #stateCode} is widened from one unsigned byte.
 */
public class TaskState {
    /** Current speed, in the engine's unit. */
    public long speed;
    /** The engine's state code, 0 to 255. */
    public int stateCode;
    /** Total size of the download, in bytes as the engine counts them. */
    public long totalSize;
    /** Bytes downloaded so far. */
    public long downloadedSize;
    /** The engine's error code for the task. */
    public int taskErrCode;
    /** The engine's token error for the task. */
    public int taskTokenErr;

    /** Creates a state object with every field 0. */
    public TaskState() {}
}
