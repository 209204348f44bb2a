// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

/**
 * Receives a watched task's state each time it changed ({@link Task#watch(TaskListener)}). Calls for one
 * watch never overlap and come in the order the poller saw the states; a state that a newer one replaced
 * before the listener was free is skipped (the latest wins). What the listener throws ends its watch: the
 * watch's completion then completes exceptionally with that throwable.
 */
@FunctionalInterface
public interface TaskListener {
    /**
     * A new state of the task.
     *
     * @param task the watched task
     * @param status its state, different from the one before
     */
    void onStatus(Task task, TaskStatus status);
}
