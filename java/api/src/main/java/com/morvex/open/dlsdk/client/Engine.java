// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.IntHolder;
import com.morvex.open.dlsdk.LongHolder;
import com.morvex.open.dlsdk.P2spTaskParam;
import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TrovDownloadAPI;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The engine, open: {@link #open(InitParam)} calls {@code init}, {@link #close()} calls {@code uninit} once.
 * The engine is one per process, so one handle is open at a time; opening a second one while the first is
 * open is refused with an {@link IllegalStateException}, and so is every call on a closed handle.
 *
 * <p>Every method calls its {@code TrovDownloadAPI} method on the calling thread and turns a result other
 * than 0 into an {@link EngineException} that keeps the code. Null arguments are refused with a {@link
 * NullPointerException} before any native call. The handle is safe to use from any number of threads.
 *
 * <p>Tasks are watched ({@link Task#watch(TaskListener)}) by one poller thread per handle, a daemon thread
 * named {@code jni_pelorn poller N}, which runs only while a watch is open.
 *
 * <p>{@code close()} may be called from any thread, more than once, from a listener or from a completion
 * stage as well: it refuses calls from then on, waits for the calls already inside the engine to return
 * (the poller's too: {@code uninit} never runs while a poll is inside the engine), calls {@code uninit},
 * ends every open watch exceptionally with an {@link IllegalStateException}, and waits for the poller
 * thread to end unless it is called from that thread or from a listener.
 *
 * <pre>{@code
 * try (Engine engine = Engine.open(new InitParam("com.example.app", "1.0.0", "/opt/app/pelorn.cfg", 0))) {
 *     engine.setDownloadSpeedLimit(1024);
 *     for (Task task : engine.unfinishedTasks()) task.start();
 * }
 * }</pre>
 */
public final class Engine implements AutoCloseable {
    /** The poller's interval when none is given: 200 ms, five rounds a second. */
    public static final Duration DEFAULT_POLL_INTERVAL = Duration.ofMillis(200);
    private static final Duration LONGEST_POLL_INTERVAL = Duration.ofHours(1);

    private static final AtomicInteger HANDLES = new AtomicInteger();

    /** The engine the handle is open over: the native class's calls, or the test kit's engine. */
    final EngineCalls calls;
    private final AtomicBoolean closed = new AtomicBoolean();
    private final InsideCalls inside = new InsideCalls(closed);
    private final Poller poller;

    Engine(EngineCalls calls, long pollIntervalNanos) {
        this.calls = calls;
        this.poller = new Poller(this, pollIntervalNanos, "jni_pelorn poller " + HANDLES.incrementAndGet());
    }

    /**
     * The library's version text ({@code TrovDownloadAPI.version}); needs no open engine.
     *
     * @return the text
     * @throws EngineException when the call returns a code other than 0
     */
    public static String version() {
        return version(NativeCalls.INSTANCE);
    }

    /**
     * The version text of the engine this handle is open over ({@code version}): the library's, as {@link
     * #version()}, or the test kit's, which says what it is.
     *
     * @return the text
     * @throws EngineException when the call returns a code other than 0
     */
    public String engineVersion() {
        AtomicInteger slot = enter();
        try {
            return version(calls);
        } finally {
            InsideCalls.leave(slot);
        }
    }

    private static String version(EngineCalls calls) {
        StringHolder version = new StringHolder();
        check(calls.version(version), "version", "");
        return version.value;
    }

    /**
     * Opens the engine ({@code init}) with the poller's {@linkplain #DEFAULT_POLL_INTERVAL default interval}.
     *
     * @param init the engine's parameters
     * @return the open handle
     * @throws IllegalStateException when a handle is open already
     * @throws EngineException when {@code init} returns a code other than 0
     */
    public static Engine open(InitParam init) {
        return open(init, DEFAULT_POLL_INTERVAL);
    }

    /**
     * Opens the engine ({@code init}) with the given poller interval.
     *
     * @param init the engine's parameters
     * @param pollInterval the time from the start of one poller round to the next, positive, at most an
     *     hour
     * @return the open handle
     * @throws IllegalStateException when a handle is open already
     * @throws IllegalArgumentException when the interval is not positive or longer than an hour
     * @throws EngineException when {@code init} returns a code other than 0
     */
    public static Engine open(InitParam init, Duration pollInterval) {
        return open(NativeCalls.INSTANCE, init, pollInterval);
    }

    /**
     * Opens a handle over the given engine ({@code init}) with the given poller interval: the test kit's
     * engine in memory, which its {@code open} methods pass here. One handle is open at a time over one
     * engine; {@link #open(InitParam, Duration)} opens one over the native class, the engine of the process.
     *
     * @param engine the engine
     * @param init the engine's parameters
     * @param pollInterval the time from the start of one poller round to the next, positive, at most an
     *     hour
     * @return the open handle
     * @throws IllegalStateException when a handle is open over that engine already
     * @throws IllegalArgumentException when the interval is not positive or longer than an hour
     * @throws EngineException when {@code init} returns a code other than 0
     */
    public static Engine open(EngineCalls engine, InitParam init, Duration pollInterval) {
        Objects.requireNonNull(engine, "engine");
        Objects.requireNonNull(init, "init");
        Objects.requireNonNull(pollInterval, "pollInterval");
        if (pollInterval.isNegative() || pollInterval.isZero()
                || pollInterval.compareTo(LONGEST_POLL_INTERVAL) > 0) {
            throw new IllegalArgumentException("the poll interval must be positive and at most "
                    + LONGEST_POLL_INTERVAL + ": " + pollInterval);
        }
        return engine.open(init, pollInterval.toNanos());
    }

    /**
     * Logs in ({@code login}). The text goes to the engine only: no exception or message holds it.
     *
     * @param text the login text
     * @return the engine's answer
     * @throws EngineException when the call returns a code other than 0
     */
    public String login(String text) {
        Objects.requireNonNull(text, "text");
        StringHolder answer = new StringHolder();
        AtomicInteger slot = enter();
        try {
            check(calls.login(text, answer), "login", "");
        } finally {
            InsideCalls.leave(slot);
        }
        return answer.value;
    }

    /**
     * Sets how many tasks the engine runs at once ({@code setConcurrentTaskCount}).
     *
     * @param count passed unchanged
     * @throws EngineException when the call returns a code other than 0
     */
    public void setConcurrentTaskCount(int count) {
        AtomicInteger slot = enter();
        try {
            check(calls.setConcurrentTaskCount(count), "setConcurrentTaskCount", count);
        } finally {
            InsideCalls.leave(slot);
        }
    }

    /**
     * Sets the download speed limit ({@code setDownloadSpeedLimit}).
     *
     * @param limit passed unchanged, in the engine's unit
     * @throws EngineException when the call returns a code other than 0
     */
    public void setDownloadSpeedLimit(int limit) {
        AtomicInteger slot = enter();
        try {
            check(calls.setDownloadSpeedLimit(limit), "setDownloadSpeedLimit", limit);
        } finally {
            InsideCalls.leave(slot);
        }
    }

    /**
     * Sets the upload speed limit ({@code setUploadSpeedLimit}).
     *
     * @param limit passed unchanged, in the engine's unit
     * @throws EngineException when the call returns a code other than 0
     */
    public void setUploadSpeedLimit(int limit) {
        AtomicInteger slot = enter();
        try {
            check(calls.setUploadSpeedLimit(limit), "setUploadSpeedLimit", limit);
        } finally {
            InsideCalls.leave(slot);
        }
    }

    /**
     * Sets the upload switch ({@code setUploadSwitch}).
     *
     * @param value passed unchanged
     * @throws EngineException when the call returns a code other than 0
     */
    public void setUploadSwitch(int value) {
        AtomicInteger slot = enter();
        try {
            check(calls.setUploadSwitch(value), "setUploadSwitch", value);
        } finally {
            InsideCalls.leave(slot);
        }
    }

    /**
     * Turns dynamic link acceleration on or off ({@code setDynamicLinkAcceleration}).
     *
     * @param enabled whether it is on
     * @throws EngineException when the call returns a code other than 0
     */
    public void setDynamicLinkAcceleration(boolean enabled) {
        AtomicInteger slot = enter();
        try {
            check(calls.setDynamicLinkAcceleration(enabled), "setDynamicLinkAcceleration", enabled);
        } finally {
            InsideCalls.leave(slot);
        }
    }

    /**
     * Creates a download task ({@code createP2spTask}); it is not started.
     *
     * @param savePath the folder to save into
     * @param saveName the file's name
     * @param url the URL to download
     * @return the new task
     * @throws EngineException when the call returns a code other than 0 (its message names no argument)
     */
    public Task createTask(String savePath, String saveName, String url) {
        P2spTaskParam param = new P2spTaskParam(Objects.requireNonNull(savePath, "savePath"),
                                                Objects.requireNonNull(saveName, "saveName"),
                                                Objects.requireNonNull(url, "url"));
        LongHolder id = new LongHolder();
        AtomicInteger slot = enter();
        try {
            check(calls.createP2spTask(param, id), "createP2spTask", "");
        } finally {
            InsideCalls.leave(slot);
        }
        return new Task(this, id.value);
    }

    /**
     * A handle for a task id the engine gave earlier; no native call is made.
     *
     * @param id the engine's task id
     * @return the handle
     */
    public Task task(long id) {
        ensureOpen();
        return new Task(this, id);
    }

    /**
     * The unfinished tasks ({@code getUnfinishedTask}): all of them, even when tasks appear while the list
     * is read (a longer array is given and the engine asked again until its count fits).
     *
     * @return the tasks, in the engine's order; a list of its own that the caller may change
     * @throws EngineException when the call returns a code other than 0
     */
    public List<Task> unfinishedTasks() {
        return tasks(false);
    }

    /**
     * The finished tasks ({@code getFinishedTask}), all of them, as {@link #unfinishedTasks()}.
     *
     * @return the tasks, in the engine's order; a list of its own that the caller may change
     * @throws EngineException when the call returns a code other than 0
     */
    public List<Task> finishedTasks() {
        return tasks(true);
    }

    private List<Task> tasks(boolean finished) {
        IntHolder count = new IntHolder();
        long[] ids;
        AtomicInteger slot = enter();
        try {
            ids = TaskLists.read(calls, finished, new long[TaskLists.FIRST_CAPACITY], count);
        } finally {
            InsideCalls.leave(slot);
        }
        List<Task> tasks = new ArrayList<>(count.value);
        for (int i = 0; i < count.value; i++) tasks.add(new Task(this, ids[i]));
        return tasks;
    }

    /**
     * Whether the handle is open: false once {@link #close()} was called.
     *
     * @return whether it is open
     */
    public boolean isOpen() {
        return !closed.get();
    }

    /**
     * Closes the engine ({@code uninit}, once), as the class comment describes. Calls after the first
     * return at once.
     *
     * @throws EngineException when {@code uninit} returns a code other than 0; the handle is closed even then
     */
    @Override
    public void close() {
        if (!closed.compareAndSet(false, true)) return;
        Poller.Stopped stopped = poller.stop();
        inside.awaitNone();
        int result = calls.close();
        stopped.endWatches(new IllegalStateException("the engine handle was closed"));
        stopped.awaitThread();
        check(result, "uninit", "");
    }

    Poller poller() {
        return poller;
    }

    /**
     * Lets a call into the engine, or refuses it when the handle is closed. Every enter is paired with the
     * slot's leave.
     */
    AtomicInteger enter() {
        AtomicInteger slot = inside.enter();
        if (slot == null) throw closedException();
        return slot;
    }

    /** Lets a call into the engine unless the handle is closed; null when closed (nothing to leave then). */
    AtomicInteger tryEnter() {
        return inside.enter();
    }

    void ensureOpen() {
        if (closed.get()) throw closedException();
    }

    private static IllegalStateException closedException() {
        return new IllegalStateException("the engine handle is closed");
    }

    static void check(int result, String call, String arguments) {
        if (result != TrovDownloadAPI.OK) throw EngineException.of(result, call, arguments);
    }

    /** As {@link #check(int, String, String)}, naming the value the call was given. */
    static void check(int result, String call, long value) {
        if (result != TrovDownloadAPI.OK) throw EngineException.of(result, call, Long.toString(value));
    }

    /** As {@link #check(int, String, String)}, naming the value the call was given. */
    static void check(int result, String call, boolean value) {
        if (result != TrovDownloadAPI.OK) throw EngineException.of(result, call, Boolean.toString(value));
    }
}
