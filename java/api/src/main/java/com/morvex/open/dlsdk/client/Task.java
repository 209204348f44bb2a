// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TaskState;
import com.morvex.open.dlsdk.TrovDownloadAPI;
import java.util.Objects;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.Executor;
import java.util.function.Predicate;

/**
 * A task of an open {@link Engine}: its id and the calls on it. A handle holds nothing but the engine and
 * the id, so two handles of one id are equal, and a handle stays valid as long as the engine knows the id.
 * Each call is one call of {@code TrovDownloadAPI}, refused with an {@link IllegalStateException} once the
 * engine handle is closed.
 */
public final class Task {
    private final Engine engine;
    private final long id;

    Task(Engine engine, long id) {
        this.engine = engine;
        this.id = id;
    }

    /**
     * The engine handle the task belongs to.
     *
     * @return the engine handle
     */
    public Engine engine() {
        return engine;
    }

    /**
     * The engine's id of the task.
     *
     * @return the id
     */
    public long id() {
        return id;
    }

    /**
     * Starts the task ({@code startTask}).
     *
     * @throws EngineException when the call returns a code other than 0
     */
    public void start() {
        AtomicInteger slot = engine.enter();
        try {
            check(engine.calls.startTask(id), "startTask");
        } finally {
            InsideCalls.leave(slot);
        }
    }

    /**
     * Stops the task ({@code stopTask}).
     *
     * @throws EngineException when the call returns a code other than 0
     */
    public void stop() {
        AtomicInteger slot = engine.enter();
        try {
            check(engine.calls.stopTask(id), "stopTask");
        } finally {
            InsideCalls.leave(slot);
        }
    }

    /**
     * Deletes the task ({@code deleteTask}). A watch of it then ends with the code {@code getTaskState}
     * returns for an id the engine no longer knows.
     *
     * @param deleteFiles whether the engine deletes its files too
     * @throws EngineException when the call returns a code other than 0
     */
    public void delete(boolean deleteFiles) {
        AtomicInteger slot = engine.enter();
        try {
            check(engine.calls.deleteTask(id, deleteFiles), "deleteTask");
        } finally {
            InsideCalls.leave(slot);
        }
    }

    /**
     * The task's state now ({@code getTaskState}).
     *
     * @return the state
     * @throws EngineException when the call returns a code other than 0
     */
    public TaskStatus status() {
        TaskState state = new TaskState();
        AtomicInteger slot = engine.enter();
        try {
            check(engine.calls.getTaskState(id, state), "getTaskState");
        } finally {
            InsideCalls.leave(slot);
        }
        return TaskStatus.of(state);
    }

    /**
     * The task's URL ({@code getTaskInfo} with {@code "url"}).
     *
     * @return the URL, as the engine stored it
     * @throws EngineException when the call returns a code other than 0
     */
    public String url() {
        return text(TrovDownloadAPI.INFO_KEY_URL);
    }

    /**
     * The task's save path ({@code getTaskInfo} with {@code "save_path"}).
     *
     * @return the save path, as the engine stored it
     * @throws EngineException when the call returns a code other than 0
     */
    public String savePath() {
        return text(TrovDownloadAPI.INFO_KEY_SAVE_PATH);
    }

    /**
     * The task's save name ({@code getTaskInfo} with {@code "save_name"}).
     *
     * @return the save name, as the engine stored it
     * @throws EngineException when the call returns a code other than 0
     */
    public String saveName() {
        return text(TrovDownloadAPI.INFO_KEY_SAVE_NAME);
    }

    /**
     * The task's traffic counters ({@code getTaskInfo} with {@code "traffic"}).
     *
     * @return the counters
     * @throws EngineException when the call returns a code other than 0
     */
    public Traffic traffic() {
        return InfoJson.traffic(info(TrovDownloadAPI.INFO_KEY_TRAFFIC), id);
    }

    private String text(String key) {
        return InfoJson.text(info(key), id, key);
    }

    private String info(String key) {
        StringHolder info = new StringHolder();
        AtomicInteger slot = engine.enter();
        try {
            int result = engine.calls.getTaskInfo(id, key, info);
            if (result != TrovDownloadAPI.OK) {
                throw EngineException.of(result, "getTaskInfo", InfoJson.arguments(id, key));
            }
        } finally {
            InsideCalls.leave(slot);
        }
        return info.value;
    }

    /**
     * Watches the task, with the listener run on the poller's thread; as {@link #watch(TaskListener,
     * Executor, Predicate)}.
     *
     * @param listener receives each new state, or null to watch for completion only
     * @return the watch
     */
    public TaskWatch watch(TaskListener listener) {
        return watch(listener, null, null);
    }

    /**
     * Watches the task, with the listener run by the given executor; as {@link #watch(TaskListener,
     * Executor, Predicate)}.
     *
     * @param listener receives each new state, or null to watch for completion only
     * @param executor runs the listener, or null for the poller's own thread
     * @return the watch
     */
    public TaskWatch watch(TaskListener listener, Executor executor) {
        return watch(listener, executor, null);
    }

    /**
     * Watches the task from the engine handle's poller until it finishes. Each round, the poller reads the
     * task's state ({@code getTaskState}) and the engine's finished list; the listener receives the state
     * each time it changed, the first state of the watch included. The watch's {@linkplain
     * TaskWatch#completion() completion} completes:
     * <ul>
     *   <li>with the last state once the task's id appears in the engine's finished list;</li>
     *   <li>exceptionally with {@link TaskFailedException} when {@code failedWhen} is true for a state;</li>
     *   <li>exceptionally with {@link EngineException} when {@code getTaskState} or the finished list
     *       fails, for example because the task was deleted;</li>
     *   <li>exceptionally with what the listener or {@code failedWhen} threw;</li>
     *   <li>exceptionally with {@link IllegalStateException} when the engine handle closes.</li>
     * </ul>
     * Cancelling the completion, or completing it otherwise, ends the watch and leaves the task as it is:
     * it is not stopped. Until the watch ends, the poller holds the listener and the predicate strongly.
     *
     * <p>The listener's calls for this watch never overlap and come in order; when a newer state arrives
     * before the listener is free, it replaces the one waiting (the latest wins), so a slow listener sees
     * fewer states and nothing piles up. The completion completes after the listener received the last
     * state. Without an executor the listener runs on the poller's thread and delays every watch of the
     * engine while it runs: keep it short, or give an executor. {@code failedWhen} runs on the poller's
     * thread for every new state.
     *
     * @param listener receives each new state, or null to watch for completion only
     * @param executor runs the listener, or null for the poller's own thread
     * @param failedWhen declares the task failed from a state, or null when only the engine's finished
     *     list ends the watch
     * @return the watch
     * @throws IllegalStateException when the engine handle is closed
     */
    public TaskWatch watch(TaskListener listener, Executor executor, Predicate<TaskStatus> failedWhen) {
        TaskWatch watch = new TaskWatch(this, listener, executor, failedWhen);
        engine.poller().add(watch);
        return watch;
    }

    private void check(int result, String call) {
        if (result != TrovDownloadAPI.OK) throw failure(result, call, id);
    }

    /** The exception of a call on task ID that returned RESULT, naming the task. */
    static EngineException failure(int result, String call, long id) {
        return EngineException.of(result, call, "task " + id);
    }

    @Override
    public boolean equals(Object other) {
        if (!(other instanceof Task)) return false;
        Task o = (Task) other;
        return engine == o.engine && id == o.id;
    }

    @Override
    public int hashCode() {
        return Objects.hashCode(engine) * 31 + Long.hashCode(id);
    }

    @Override
    public String toString() {
        return "Task " + id;
    }
}
