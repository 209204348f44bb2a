// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.testkit;

import java.time.Duration;
import java.util.OptionalLong;

/**
 * One call the in-memory engine received: which, of which task, with what, when on its clock, and what it
 * returned. The poller's calls are among them: a round is one {@link Call#GET_FINISHED_TASK} (more when the
 * list outgrew its array) and one {@link Call#GET_TASK_STATE} per watched task.
 */
public final class RecordedCall {
    private final Call call;
    private final boolean hasTask;
    private final long taskId;
    private final String argument;
    private final int result;
    private final long atNanos;

    RecordedCall(Call call, boolean hasTask, long taskId, String argument, int result, long atNanos) {
        this.call = call;
        this.hasTask = hasTask;
        this.taskId = taskId;
        this.argument = argument;
        this.result = result;
        this.atNanos = atNanos;
    }

    /**
     * The call.
     *
     * @return the call
     */
    public Call call() {
        return call;
    }

    /**
     * The task the call named, for the calls on a task.
     *
     * @return the task id, or empty
     */
    public OptionalLong taskId() {
        return hasTask ? OptionalLong.of(taskId) : OptionalLong.empty();
    }

    /**
     * The call's other argument as text: a setter's value, an info key, a new task's URL, the login text;
     * "" for none.
     *
     * @return the text
     */
    public String argument() {
        return argument;
    }

    /**
     * The result code the call returned.
     *
     * @return the code
     */
    public int result() {
        return result;
    }

    /**
     * When the call came, on the engine's clock (from its start).
     *
     * @return the time
     */
    public Duration at() {
        return Duration.ofNanos(atNanos);
    }

    @Override
    public String toString() {
        StringBuilder b = new StringBuilder(call.methodName()).append('(');
        if (hasTask) b.append("task ").append(taskId).append(argument.isEmpty() ? "" : ", ");
        return b.append(argument).append(") returned ").append(result).append(" at ").append(at()).toString();
    }
}
