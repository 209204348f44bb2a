// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

/**
 * A watched task whose state the caller's predicate declared failed ({@link Task#watch(TaskListener,
 * java.util.concurrent.Executor, java.util.function.Predicate)}): the watch's completion completes
 * exceptionally with it. The task itself is left as it is.
 */
public final class TaskFailedException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    private final transient Task task;
    private final transient TaskStatus status;

    /**
     * The exception a watch ends with when its predicate declared {@code status} failed: for tests of code
     * that handles it.
     *
     * @param task the task
     * @param status the state the predicate declared failed
     */
    public TaskFailedException(Task task, TaskStatus status) {
        super(task + " failed: " + status);
        this.task = task;
        this.status = status;
    }

    /**
     * The task.
     *
     * @return the task (null after deserialisation)
     */
    public Task task() {
        return task;
    }

    /**
     * The state the predicate declared failed.
     *
     * @return the state (null after deserialisation)
     */
    public TaskStatus status() {
        return status;
    }
}
