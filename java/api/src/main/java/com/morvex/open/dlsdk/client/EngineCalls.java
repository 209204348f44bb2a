// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.IntHolder;
import com.morvex.open.dlsdk.LongHolder;
import com.morvex.open.dlsdk.P2spTaskParam;
import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TaskState;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;

/**
 * The engine a handle is open over: the seventeen calls of {@code TrovDownloadAPI}, with its signatures and
 * result codes, and the clock its poller runs by. {@link Engine#open(InitParam)} opens a handle over the
 * native class; the test kit ({@code jni_pelorn-testkit}) has an engine in memory, whose clock a test moves,
 * and opens handles over it with {@link Engine#open(EngineCalls, InitParam, java.time.Duration)}. An
 * application neither implements nor calls this class: the layer is the same over either engine.
 *
 * <p>Each call behaves as the {@code TrovDownloadAPI} method of its name: it returns the result code and
 * writes its outputs into the holders as that method does. A handle makes its calls from any thread.
 */
public abstract class EngineCalls {
    private final Object opening = new Object();
    private Engine current;  // guarded by opening: the handle open over this engine, until its uninit returned

    /** For the native class's calls and for the test kit's engine. */
    protected EngineCalls() {}

    /**
     * {@code init}.
     *
     * @param param the engine's parameters
     * @return the result code
     */
    protected abstract int init(InitParam param);

    /**
     * {@code uninit}.
     *
     * @return the result code
     */
    protected abstract int uninit();

    /**
     * {@code login}.
     *
     * @param text the login text
     * @param answer receives the answer
     * @return the result code
     */
    protected abstract int login(String text, StringHolder answer);

    /**
     * {@code version}.
     *
     * @param version receives the text
     * @return the result code
     */
    protected abstract int version(StringHolder version);

    /**
     * {@code createP2spTask}.
     *
     * @param param the task's texts
     * @param taskId receives the id
     * @return the result code
     */
    protected abstract int createP2spTask(P2spTaskParam param, LongHolder taskId);

    /**
     * {@code startTask}.
     *
     * @param taskId the task
     * @return the result code
     */
    protected abstract int startTask(long taskId);

    /**
     * {@code stopTask}.
     *
     * @param taskId the task
     * @return the result code
     */
    protected abstract int stopTask(long taskId);

    /**
     * {@code deleteTask}.
     *
     * @param taskId the task
     * @param deleteFiles whether its files go too
     * @return the result code
     */
    protected abstract int deleteTask(long taskId, boolean deleteFiles);

    /**
     * {@code getTaskState}.
     *
     * @param taskId the task
     * @param state receives the six values
     * @return the result code
     */
    protected abstract int getTaskState(long taskId, TaskState state);

    /**
     * {@code getUnfinishedTask}.
     *
     * @param ids receives the ids
     * @param count receives the count
     * @return the result code
     */
    protected abstract int getUnfinishedTask(long[] ids, IntHolder count);

    /**
     * {@code getFinishedTask}.
     *
     * @param ids receives the ids
     * @param count receives the count
     * @return the result code
     */
    protected abstract int getFinishedTask(long[] ids, IntHolder count);

    /**
     * {@code getTaskInfo}: the compact JSON text of the library.
     *
     * @param taskId the task
     * @param key the info key
     * @param info receives the text
     * @return the result code
     */
    protected abstract int getTaskInfo(long taskId, String key, StringHolder info);

    /**
     * {@code setConcurrentTaskCount}.
     *
     * @param count the count
     * @return the result code
     */
    protected abstract int setConcurrentTaskCount(int count);

    /**
     * {@code setDownloadSpeedLimit}.
     *
     * @param limit the limit
     * @return the result code
     */
    protected abstract int setDownloadSpeedLimit(int limit);

    /**
     * {@code setUploadSpeedLimit}.
     *
     * @param limit the limit
     * @return the result code
     */
    protected abstract int setUploadSpeedLimit(int limit);

    /**
     * {@code setUploadSwitch}.
     *
     * @param value the switch
     * @return the result code
     */
    protected abstract int setUploadSwitch(int value);

    /**
     * {@code setDynamicLinkAcceleration}.
     *
     * @param enabled whether it is on
     * @return the result code
     */
    protected abstract int setDynamicLinkAcceleration(boolean enabled);

    // --- The poller's clock --------------------------------------------------------------------------

    /**
     * Whether this engine's clock runs the rounds of a handle's poller ({@link #runDueRounds(Engine, long)})
     * instead of a thread of the handle's own on the system's clock.
     *
     * @return false here: a thread of the handle's own
     */
    protected boolean runsPollerRounds() {
        return false;
    }

    /**
     * Runs, on the calling thread, every round of the handle's poller that is due at {@code now} on this
     * engine's clock, in order, each as of the time it was due; for an engine whose clock {@linkplain
     * #runsPollerRounds() runs the rounds}. Listeners without an executor, and completions, run inside.
     *
     * @param handle a handle open over this engine
     * @param now the clock's time, in nanoseconds
     * @return when the next round is due, or {@link Long#MAX_VALUE} when nothing is watched
     * @throws IllegalArgumentException when the handle is not open over this engine
     */
    protected final long runDueRounds(Engine handle, long now) {
        if (handle.calls != this) throw new IllegalArgumentException("the handle is open over another engine");
        return handle.poller().runDue(now);
    }

    /**
     * When the handle's next poller round is due on this engine's clock.
     *
     * @param handle a handle open over this engine
     * @return the time, in nanoseconds, or {@link Long#MAX_VALUE} when nothing is watched
     * @throws IllegalArgumentException when the handle is not open over this engine
     */
    protected final long nextRoundDue(Engine handle) {
        if (handle.calls != this) throw new IllegalArgumentException("the handle is open over another engine");
        return handle.poller().nextDue();
    }

    /**
     * The time on this engine's clock, in nanoseconds, by which an engine that {@linkplain
     * #runsPollerRounds() runs the rounds} schedules a handle's first round.
     *
     * @return the time: {@link System#nanoTime()} here
     */
    protected long nanoTime() {
        return System.nanoTime();
    }

    /**
     * Waits for a watch's completion, for {@link TaskWatch#await(java.time.Duration)}: here, as long as the
     * time given on the system's clock; an engine whose clock runs the rounds moves its clock instead.
     *
     * @param <T> the completion's value
     * @param completion the watch's completion
     * @param timeoutNanos the longest wait
     * @return the completion's value
     * @throws InterruptedException when the thread is interrupted while it waits
     * @throws ExecutionException when the completion completed exceptionally
     * @throws TimeoutException when the time ran out first
     */
    protected <T> T await(CompletableFuture<T> completion, long timeoutNanos)
            throws InterruptedException, ExecutionException, TimeoutException {
        return completion.get(timeoutNanos, TimeUnit.NANOSECONDS);
    }

    // --- One handle at a time --------------------------------------------------------------------------

    /** Opens a handle: refused while one is open over this engine; {@code init} under the lock. */
    final Engine open(InitParam init, long pollIntervalNanos) {
        synchronized (opening) {
            if (current != null) {
                throw new IllegalStateException("an engine handle is open already: the engine is one per process; "
                        + "close the open handle first");
            }
            Engine engine = new Engine(this, pollIntervalNanos);
            Engine.check(init(init), "init", "");
            current = engine;
            return engine;
        }
    }

    /** Closes the open handle's engine: {@code uninit}, after which another handle may open. */
    final int close() {
        synchronized (opening) {
            try {
                return uninit();
            } finally {
                current = null;
            }
        }
    }
}
