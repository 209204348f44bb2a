// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import com.morvex.open.dlsdk.TaskState;
import java.time.Duration;
import java.util.concurrent.CancellationException;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CompletionException;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.Executor;
import java.util.concurrent.TimeoutException;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicReference;
import java.util.function.Predicate;

/**
 * One watch of a task ({@link Task#watch(TaskListener, Executor, Predicate)}): its completion, a blocking
 * wait for it, and its end.
 *
 * <pre>{@code
 * TaskWatch watch = task.watch((t, s) -> System.out.println(s.downloadedSize()));
 * watch.completion().thenAccept(last -> System.out.println("finished: " + last));
 * }</pre>
 */
public final class TaskWatch {
    private final Task task;
    private final TaskListener listener;
    private final Executor executor;
    private final Predicate<TaskStatus> failedWhen;
    private final CompletableFuture<TaskStatus> completion = new CompletableFuture<>();

    /** What the watch itself ended with, which {@link #await(Duration)} throws as it is. */
    private volatile Throwable ownFailure;

    // The poller's thread alone reads and writes this (handed over under the poller's lock when its
    // thread changes): the last state the watch saw.
    private TaskStatus last;

    // Delivery to the listener: the newest state not yet delivered, the outcome to complete with after
    // it, and whether a drain is scheduled or running.
    private final AtomicReference<TaskStatus> pending = new AtomicReference<>();
    private volatile Runnable outcome;
    private final AtomicBoolean draining = new AtomicBoolean();
    private final Runnable drain = this::drain;

    TaskWatch(Task task, TaskListener listener, Executor executor, Predicate<TaskStatus> failedWhen) {
        this.task = task;
        this.listener = listener;
        this.executor = executor;
        this.failedWhen = failedWhen;
    }

    /**
     * The watched task.
     *
     * @return the task
     */
    public Task task() {
        return task;
    }

    /**
     * The watch's completion, as {@link Task#watch(TaskListener, Executor, Predicate)} describes it.
     * Cancelling it ends the watch and leaves the task as it is: the task is not stopped. Stages added to
     * it run on the thread that completes it (usually the poller's) unless added with an executor.
     *
     * @return the completion
     */
    public CompletableFuture<TaskStatus> completion() {
        return completion;
    }

    /**
     * Waits for the task to finish, for scripts. A time-out leaves the watch open. Over the test kit's
     * engine the time is that engine's: the wait moves its clock from round to round instead.
     *
     * @param timeout the longest wait
     * @return the last state, once the task's id is in the engine's finished list
     * @throws InterruptedException when the thread is interrupted while it waits
     * @throws TimeoutException when the time ran out first
     * @throws EngineException when a call of the watch failed
     * @throws TaskFailedException when the watch's predicate declared the task failed
     * @throws IllegalStateException when the engine handle closed first
     * @throws CancellationException when the watch was cancelled
     * @throws CompletionException with what the listener or the predicate threw, or what the completion
     *     was otherwise completed with, as its cause
     */
    public TaskStatus await(Duration timeout) throws InterruptedException, TimeoutException {
        long nanos;
        try {
            nanos = timeout.toNanos();
        } catch (ArithmeticException tooLong) {
            nanos = Long.MAX_VALUE;
        }
        try {
            return task.engine().calls.await(completion, nanos);
        } catch (ExecutionException e) {
            Throwable cause = e.getCause();
            if (cause != null && cause == ownFailure) throw (RuntimeException) cause;
            throw new CompletionException(cause);
        }
    }

    /** Ends the watch and leaves the task as it is: the same as {@code completion().cancel(false)}. */
    public void cancel() {
        completion.cancel(false);
    }

    @Override
    public String toString() {
        return "TaskWatch of " + task + (completion.isDone() ? ", ended" : "");
    }

    // --- The poller's side ---------------------------------------------------------------------------

    boolean isDone() {
        return completion.isDone();
    }

    /**
     * One round's reading: the task's state, and whether its id was in the finished list. Makes nothing
     * when the state is the one seen before and the task has not finished.
     */
    void observe(TaskState state, boolean finished) {
        TaskStatus status = last;
        if (status == null || !status.sameAs(state)) {
            status = TaskStatus.of(state);
            last = status;
            if (failedWhen != null) {
                boolean failed;
                try {
                    failed = failedWhen.test(status);
                } catch (Throwable t) {
                    fail(t, false);
                    return;
                }
                if (failed) {
                    deliver(status);
                    fail(new TaskFailedException(task, status), true);
                    return;
                }
            }
            deliver(status);
        }
        if (finished) {
            TaskStatus result = status;
            end(() -> completion.complete(result));
        }
    }

    /** Ends the watch exceptionally after the listener received what is pending; own: thrown as it is. */
    void fail(Throwable failure, boolean own) {
        if (own) ownFailure = failure;
        end(() -> completion.completeExceptionally(failure));
    }

    /** Ends the watch exceptionally at once, pending states undelivered. */
    void endNow(RuntimeException failure) {
        ownFailure = failure;
        completion.completeExceptionally(failure);
    }

    private void deliver(TaskStatus status) {
        if (listener == null) return;
        pending.set(status);
        schedule();
    }

    private void end(Runnable how) {
        if (listener == null) {
            how.run();
            return;
        }
        outcome = how;
        schedule();
    }

    private void schedule() {
        if (!draining.compareAndSet(false, true)) return;
        if (executor == null) {
            drain();
            return;
        }
        try {
            executor.execute(drain);
        } catch (Throwable rejected) {
            draining.set(false);
            endNow(new CompletionException("the watch's executor refused its listener", rejected));
        }
    }

    /** Delivers pending states one after the other, then the outcome; one drain runs at a time. */
    private void drain() {
        Poller.enterListener();
        try {
            while (true) {
                TaskStatus status = pending.getAndSet(null);
                if (status != null) {
                    if (!completion.isDone()) {
                        try {
                            listener.onStatus(task, status);
                        } catch (Throwable t) {
                            completion.completeExceptionally(t);
                        }
                    }
                    continue;
                }
                Runnable how = outcome;
                if (how != null) {
                    if (pending.get() != null) continue;  // set before the outcome: delivered first
                    how.run();
                    return;  // draining stays set: the watch has ended
                }
                draining.set(false);
                if (pending.get() == null && outcome == null) return;
                if (!draining.compareAndSet(false, true)) return;
            }
        } finally {
            Poller.exitListener();
        }
    }
}
