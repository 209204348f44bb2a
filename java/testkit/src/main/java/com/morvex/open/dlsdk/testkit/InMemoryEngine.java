// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.testkit;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.IntHolder;
import com.morvex.open.dlsdk.LongHolder;
import com.morvex.open.dlsdk.P2spTaskParam;
import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TaskState;
import com.morvex.open.dlsdk.TrovDownloadAPI;
import com.morvex.open.dlsdk.client.Engine;
import com.morvex.open.dlsdk.client.EngineCalls;
import java.time.Duration;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Objects;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import java.util.concurrent.locks.ReentrantLock;

/**
 * An engine in memory, for tests of code built on the layer ({@code com.morvex.open.dlsdk.client}): no
 * native library is loaded, and the layer is the same as over the engine. It behaves as the stand-in
 * engine the library is tested with: its result codes, task states, lists, the info texts the library
 * gives (the layer reads the same JSON), and progress bounded by the speed limit.
 *
 * <p><b>Time</b> is a clock the test moves: {@link #advance(Duration)}. A handle's poller has no thread
 * over this engine; moving the clock runs every poller round due in that span, each at its time, before
 * it returns, so that listeners without an executor have received their states and watches have
 * completed. {@link com.morvex.open.dlsdk.client.TaskWatch#await(Duration)} moves the clock too, round by
 * round, until the watch ends or the time given has passed on this clock. Ten simulated minutes of a
 * download take milliseconds, every run alike.
 *
 * <p><b>Scripting</b>: a code from the next call, or from every call, of one method ({@link #failNext},
 * {@link #failEvery}), for one task or for any; a refused login ({@link #refuseLogin(int)}); tasks of a URL
 * that fail, stall or finish at once ({@link #failTask}, {@link #stallTask}, {@link #finishTaskAtOnce});
 * tasks that appear while a list is read ({@link #tasksAppearWhileListed(int, int)}); and the log of the
 * calls made ({@link #calls()}).
 *
 * <pre>{@code
 * InMemoryEngine fake = new InMemoryEngine();
 * try (Engine engine = fake.open()) {
 *     fake.failTask("https://example.com/b.bin", 102, 1 << 20);
 *     MyDownloader downloader = new MyDownloader(engine);   // the code under test
 *     downloader.download("https://example.com/b.bin");
 *     fake.advance(Duration.ofMinutes(10));
 *     assertEquals(102, downloader.lastError());
 * }
 * }</pre>
 *
 * <p>An instance is one engine: one handle is open over it at a time, as over the engine of a process,
 * while any number of instances may be open at once. It is safe to use from any number of threads; one
 * thread at a time moves its clock.
 */
public final class InMemoryEngine extends EngineCalls {
    /** The app id {@link #open()} gives {@code init}. */
    public static final String DEFAULT_APP_ID = "com.morvex.open.dlsdk.testkit";

    private static final String VERSION = "jni_pelorn-testkit " + TestkitVersion.VERSION
            + " (an engine in memory for tests, not the engine)";

    private final Object lock = new Object();
    private final Simulation sim = new Simulation();     // guarded by lock
    private final ScriptedCodes codes = new ScriptedCodes();  // guarded by lock
    private final List<RecordedCall> log = new ArrayList<>();  // guarded by lock
    private int appearPerList;   // guarded by lock
    private int appearLists;     // guarded by lock
    private int appeared;        // guarded by lock
    private volatile long clock;  // nanoseconds from the engine's start
    private final ReentrantLock moving = new ReentrantLock();
    private volatile Engine handle;

    /** An engine with no task, not initialised, its clock at 0. */
    public InMemoryEngine() {}

    // --- Opening ---------------------------------------------------------------------------------------

    /**
     * Opens a handle over this engine with the app id {@value #DEFAULT_APP_ID} and the layer's default
     * poll interval.
     *
     * @return the open handle
     * @throws IllegalStateException when a handle is open over this engine already
     */
    public Engine open() {
        return open(new InitParam(DEFAULT_APP_ID, "0", "", 0));
    }

    /**
     * Opens a handle over this engine ({@code init}) with the layer's default poll interval, as
     * {@link Engine#open(InitParam)} opens one over the engine.
     *
     * @param init the engine's parameters
     * @return the open handle
     * @throws IllegalStateException when a handle is open over this engine already
     * @throws com.morvex.open.dlsdk.client.EngineException when {@code init} returns a code other than 0
     */
    public Engine open(InitParam init) {
        return open(init, Engine.DEFAULT_POLL_INTERVAL);
    }

    /**
     * Opens a handle over this engine ({@code init}) with the given poll interval, as {@link
     * Engine#open(InitParam, Duration)} opens one over the engine.
     *
     * @param init the engine's parameters
     * @param pollInterval the time from one poller round to the next, on this engine's clock
     * @return the open handle
     * @throws IllegalStateException when a handle is open over this engine already
     * @throws com.morvex.open.dlsdk.client.EngineException when {@code init} returns a code other than 0
     */
    public Engine open(InitParam init, Duration pollInterval) {
        Engine engine = Engine.open(this, init, pollInterval);
        handle = engine;
        return engine;
    }

    /**
     * The engine's version text, which says what it is: {@code jni_pelorn-testkit <version> (an engine in
     * memory for tests, not the engine)}; a handle's {@link Engine#engineVersion()} gives it too.
     *
     * @return the text
     */
    public String versionText() {
        return VERSION;
    }

    // --- The clock -------------------------------------------------------------------------------------

    /**
     * The time on this engine's clock, from its start.
     *
     * @return the time
     */
    public Duration now() {
        return Duration.ofNanos(clock);
    }

    /**
     * Moves the clock on by {@code span}: every poller round due in that span runs, each at its time, on
     * the calling thread, with its listeners that have no executor and the completions of watches that
     * end; downloads progress as that much time allows. A listener given an executor runs when that
     * executor runs it.
     *
     * @param span how far, not negative ({@link Duration#ZERO} runs the rounds due now)
     * @throws IllegalArgumentException when the span is negative
     * @throws IllegalStateException when called from a round: from a listener, a predicate or a completion
     *     stage that a round runs
     */
    public void advance(Duration span) {
        if (span.isNegative()) throw new IllegalArgumentException("the clock does not go back: " + span);
        enterMoving();
        try {
            moveTo(plus(clock, nanos(span)));
        } finally {
            moving.unlock();
        }
    }

    private void enterMoving() {
        if (moving.isHeldByCurrentThread()) {
            throw new IllegalStateException("the clock is moved from a round it runs: move it from the test instead");
        }
        moving.lock();
    }

    /** Runs the rounds due until {@code target}, each at its time, then sets the clock to it. */
    private void moveTo(long target) {
        while (true) {
            Engine h = handle;
            long due = h == null ? Long.MAX_VALUE : nextRoundDue(h);
            if (due > target) break;
            if (due > clock) clock = due;
            runDueRounds(h, clock);
        }
        if (target > clock) clock = target;
    }

    private static long nanos(Duration d) {
        try {
            return d.toNanos();
        } catch (ArithmeticException tooLong) {
            return Long.MAX_VALUE;
        }
    }

    private static long plus(long a, long b) {
        long sum = a + b;
        return sum < a ? Long.MAX_VALUE : sum;
    }

    @Override
    protected boolean runsPollerRounds() {
        return true;
    }

    @Override
    protected long nanoTime() {
        return clock;
    }

    /** Moves the clock round by round until the watch ends or the time given has passed on it. */
    @Override
    protected <T> T await(CompletableFuture<T> completion, long timeoutNanos)
            throws InterruptedException, ExecutionException, TimeoutException {
        enterMoving();
        try {
            long deadline = plus(clock, timeoutNanos);
            while (!completion.isDone()) {
                Engine h = handle;
                long due = h == null ? Long.MAX_VALUE : nextRoundDue(h);
                if (due == Long.MAX_VALUE) break;  // nothing polled: only another thread completes it now
                if (due > deadline) {
                    moveTo(deadline);
                    if (completion.isDone()) break;
                    throw new TimeoutException("the watch did not end within " + Duration.ofNanos(timeoutNanos)
                            + " on the in-memory engine's clock");
                }
                moveTo(due);
            }
        } finally {
            moving.unlock();
        }
        return completion.get(timeoutNanos, TimeUnit.NANOSECONDS);
    }

    // --- Scripting ------------------------------------------------------------------------------------

    /**
     * The next call of {@code call}, of any task, returns {@code code} and does nothing else.
     *
     * @param call the call
     * @param code the code, not 0
     * @return this engine
     */
    public InMemoryEngine failNext(Call call, int code) {
        return script(call, true, 0, code, true);
    }

    /**
     * Every call of {@code call}, of any task, returns {@code code} and does nothing else, until {@link
     * #clearFailures()}.
     *
     * @param call the call
     * @param code the code, not 0
     * @return this engine
     */
    public InMemoryEngine failEvery(Call call, int code) {
        return script(call, true, 0, code, false);
    }

    /**
     * The next call of {@code call} on the task {@code taskId} returns {@code code} and does nothing else.
     *
     * @param call a call on a task (start, stop, delete, state, info)
     * @param taskId the task
     * @param code the code, not 0
     * @return this engine
     */
    public InMemoryEngine failNext(Call call, long taskId, int code) {
        return script(call, false, taskId, code, true);
    }

    /**
     * Every call of {@code call} on the task {@code taskId} returns {@code code} and does nothing else, until
     * {@link #clearFailures()}.
     *
     * @param call a call on a task (start, stop, delete, state, info)
     * @param taskId the task
     * @param code the code, not 0
     * @return this engine
     */
    public InMemoryEngine failEvery(Call call, long taskId, int code) {
        return script(call, false, taskId, code, false);
    }

    /**
     * Every login is refused with {@code code}, until {@link #clearFailures()}.
     *
     * @param code the code, not 0
     * @return this engine
     */
    public InMemoryEngine refuseLogin(int code) {
        return failEvery(Call.LOGIN, code);
    }

    /**
     * Forgets the codes scripted with {@code failNext}, {@code failEvery} and {@code refuseLogin}.
     *
     * @return this engine
     */
    public InMemoryEngine clearFailures() {
        synchronized (lock) {
            codes.clear();
        }
        return this;
    }

    private InMemoryEngine script(Call call, boolean anyTask, long taskId, int code, boolean once) {
        Objects.requireNonNull(call, "call");
        if (code == TrovDownloadAPI.OK) throw new IllegalArgumentException("0 is no failure");
        synchronized (lock) {
            codes.add(call, anyTask, taskId, code, once);
        }
        return this;
    }

    /**
     * Every attempt of a task of this URL fails once it has {@code afterBytes} bytes: its state becomes 4
     * (failed) with the error {@code taskErrCode}. A failed task counts as unfinished; starting it again
     * tries again, from where it stopped.
     *
     * @param url the task's URL, as given to {@code createTask}
     * @param taskErrCode the task's error code, not 0
     * @param afterBytes the bytes it downloads first
     * @return this engine
     */
    public InMemoryEngine failTask(String url, int taskErrCode, long afterBytes) {
        return failTask(url, taskErrCode, afterBytes, -1);
    }

    /**
     * The next {@code attempts} attempts (starts) of tasks of this URL fail as {@link #failTask(String, int,
     * long)} says; later ones download to the end.
     *
     * @param url the task's URL
     * @param taskErrCode the task's error code, not 0
     * @param afterBytes the bytes it downloads first
     * @param attempts how many attempts fail, or -1 for every one
     * @return this engine
     */
    public InMemoryEngine failTask(String url, int taskErrCode, long afterBytes, int attempts) {
        if (taskErrCode == 0) throw new IllegalArgumentException("a failed task has an error code other than 0");
        return scriptTask(url, new Simulation.Attempt(taskErrCode, Math.max(0, afterBytes), attempts));
    }

    /**
     * Every attempt of a task of this URL stalls once it has {@code afterBytes} bytes: it stays running at
     * speed 0 and holds its download slot until it is stopped.
     *
     * @param url the task's URL
     * @param afterBytes the bytes it downloads first
     * @return this engine
     */
    public InMemoryEngine stallTask(String url, long afterBytes) {
        return scriptTask(url, new Simulation.Attempt(0, Math.max(0, afterBytes), -1));
    }

    /**
     * Every task of this URL finishes the moment it is started: whole, in the finished list.
     *
     * @param url the task's URL
     * @return this engine
     */
    public InMemoryEngine finishTaskAtOnce(String url) {
        return scriptTask(url, new Simulation.Attempt(0, -1, -1));
    }

    private InMemoryEngine scriptTask(String url, Simulation.Attempt attempt) {
        Objects.requireNonNull(url, "url");
        synchronized (lock) {
            sim.attempts.put(url, attempt);
        }
        return this;
    }

    /**
     * After each of the next {@code times} list calls ({@code getUnfinishedTask} or {@code
     * getFinishedTask}), {@code tasks} new tasks appear, unstarted: between the count a list call gave and
     * the next call, as when another thread creates tasks while the list is read.
     *
     * @param tasks the tasks that appear each time
     * @param times how many list calls
     * @return this engine
     */
    public InMemoryEngine tasksAppearWhileListed(int tasks, int times) {
        synchronized (lock) {
            appearPerList = tasks;
            appearLists = times;
        }
        return this;
    }

    // --- The log ---------------------------------------------------------------------------------------

    /**
     * Every call this engine received, in order, the poller's included.
     *
     * @return a copy of the log
     */
    public List<RecordedCall> calls() {
        synchronized (lock) {
            return Collections.unmodifiableList(new ArrayList<>(log));
        }
    }

    /**
     * The calls of one kind this engine received, in order.
     *
     * @param call the kind
     * @return a copy of those entries of the log
     */
    public List<RecordedCall> calls(Call call) {
        List<RecordedCall> some = new ArrayList<>();
        synchronized (lock) {
            for (RecordedCall c : log) {
                if (c.call() == call) some.add(c);
            }
        }
        return Collections.unmodifiableList(some);
    }

    /** Empties the log. */
    public void clearCalls() {
        synchronized (lock) {
            log.clear();
        }
    }

    // --- The calls -------------------------------------------------------------------------------------

    /** Brings the simulation to the clock; the scripted code of this call, or 0. Under the lock. */
    private int begin(Call call, boolean hasTask, long taskId) {
        sim.advanceTo(clock / 1000);
        return codes.take(call, hasTask, taskId);
    }

    private int record(Call call, boolean hasTask, long taskId, String argument, int result) {
        log.add(new RecordedCall(call, hasTask, taskId, argument, result, clock));
        return result;
    }

    private int plain(Call call, String argument, int result) {
        return record(call, false, 0, argument, result);
    }

    @Override
    protected int init(InitParam param) {
        synchronized (lock) {
            int scripted = begin(Call.INIT, false, 0);
            if (scripted != 0) return plain(Call.INIT, "", scripted);
            return plain(Call.INIT, "", param == null ? TrovDownloadAPI.DL_ERR_INVALID_ARGUMENT
                    : sim.init(param.appId, param.saveTasks, clock / 1000));
        }
    }

    @Override
    protected int uninit() {
        synchronized (lock) {
            int scripted = begin(Call.UNINIT, false, 0);
            return plain(Call.UNINIT, "", scripted != 0 ? scripted : sim.uninit());
        }
    }

    @Override
    protected int login(String text, StringHolder answer) {
        synchronized (lock) {
            int scripted = begin(Call.LOGIN, false, 0);
            if (scripted != 0) return plain(Call.LOGIN, "", scripted);
            if (!sim.initialised) return plain(Call.LOGIN, "", Simulation.NOT_INITIALISED);
            String t = text == null ? "guest" : text;
            if (8 + Texts.modifiedUtf8(t).length >= Simulation.LOGIN_BUFFER) {
                return plain(Call.LOGIN, "", Simulation.BUFFER_TOO_SMALL);
            }
            byte[] bytes = Texts.modifiedUtf8(t);
            answer.value = "welcome " + Texts.decode(bytes, bytes.length);
            return plain(Call.LOGIN, "", Simulation.OK);
        }
    }

    @Override
    protected int version(StringHolder version) {
        synchronized (lock) {
            int scripted = begin(Call.VERSION, false, 0);
            if (scripted != 0) return plain(Call.VERSION, "", scripted);
            version.value = VERSION;
            return plain(Call.VERSION, "", Simulation.OK);
        }
    }

    @Override
    protected int createP2spTask(P2spTaskParam param, LongHolder taskId) {
        synchronized (lock) {
            String url = param.url == null ? "" : param.url;
            int scripted = begin(Call.CREATE_P2SP_TASK, false, 0);
            if (scripted != 0) {
                taskId.value = 0;
                return plain(Call.CREATE_P2SP_TASK, url, scripted);
            }
            long id = sim.create(param.url, param.savePath, param.saveName);
            if (id < 0) {
                taskId.value = 0;
                return plain(Call.CREATE_P2SP_TASK, url, (int) -id);
            }
            taskId.value = id;
            return record(Call.CREATE_P2SP_TASK, true, id, url, Simulation.OK);
        }
    }

    @Override
    protected int startTask(long taskId) {
        synchronized (lock) {
            int scripted = begin(Call.START_TASK, true, taskId);
            return record(Call.START_TASK, true, taskId, "", scripted != 0 ? scripted : sim.start(taskId));
        }
    }

    @Override
    protected int stopTask(long taskId) {
        synchronized (lock) {
            int scripted = begin(Call.STOP_TASK, true, taskId);
            return record(Call.STOP_TASK, true, taskId, "", scripted != 0 ? scripted : sim.stop(taskId));
        }
    }

    @Override
    protected int deleteTask(long taskId, boolean deleteFiles) {
        synchronized (lock) {
            int scripted = begin(Call.DELETE_TASK, true, taskId);
            return record(Call.DELETE_TASK, true, taskId, Boolean.toString(deleteFiles),
                          scripted != 0 ? scripted : sim.delete(taskId));
        }
    }

    @Override
    protected int getTaskState(long taskId, TaskState state) {
        synchronized (lock) {
            int scripted = begin(Call.GET_TASK_STATE, true, taskId);
            if (scripted != 0) return record(Call.GET_TASK_STATE, true, taskId, "", scripted);
            long[] v = new long[5];
            int result = sim.state(taskId, v);
            if (result == Simulation.OK) {
                state.speed = v[0];
                state.stateCode = (int) v[1];
                state.totalSize = v[2];
                state.downloadedSize = v[3];
                state.taskErrCode = (int) v[4];
                state.taskTokenErr = 0;
            }
            return record(Call.GET_TASK_STATE, true, taskId, "", result);
        }
    }

    @Override
    protected int getUnfinishedTask(long[] ids, IntHolder count) {
        return list(Call.GET_UNFINISHED_TASK, false, ids, count);
    }

    @Override
    protected int getFinishedTask(long[] ids, IntHolder count) {
        return list(Call.GET_FINISHED_TASK, true, ids, count);
    }

    private int list(Call call, boolean finished, long[] ids, IntHolder count) {
        synchronized (lock) {
            int capacity = ids == null ? 0 : ids.length;
            int scripted = begin(call, false, 0);
            if (scripted != 0) {
                count.value = capacity;
                return plain(call, "", scripted);
            }
            if (!sim.initialised) {
                count.value = capacity;
                return plain(call, "", Simulation.NOT_INITIALISED);
            }
            List<Long> listed = sim.list(finished);
            for (int i = 0; i < listed.size() && i < capacity; i++) ids[i] = listed.get(i);
            count.value = listed.size();
            if (appearLists > 0) {
                appearLists--;
                for (int i = 0; i < appearPerList; i++) {
                    String name = "appeared-" + appeared++;
                    sim.create("https://example.com/" + name, "/data", name);
                }
            }
            return plain(call, "", Simulation.OK);
        }
    }

    @Override
    protected int getTaskInfo(long taskId, String key, StringHolder info) {
        synchronized (lock) {
            boolean text = TrovDownloadAPI.INFO_KEY_URL.equals(key) || TrovDownloadAPI.INFO_KEY_SAVE_PATH.equals(key)
                    || TrovDownloadAPI.INFO_KEY_SAVE_NAME.equals(key);
            if (!text && !TrovDownloadAPI.INFO_KEY_TRAFFIC.equals(key)) {
                return TrovDownloadAPI.DL_ERR_UNSUPPORTED_INFO_KEY;  // the library's answer: the engine is not called
            }
            int scripted = begin(Call.GET_TASK_INFO, true, taskId);
            Simulation.Task t = sim.tasks.get(taskId);
            int result = scripted != 0 ? scripted
                    : !sim.initialised ? Simulation.NOT_INITIALISED
                    : t == null ? Simulation.UNKNOWN_TASK
                    : Simulation.OK;
            if (text) {
                if (result == Simulation.OK) {
                    byte[] value = TrovDownloadAPI.INFO_KEY_URL.equals(key) ? t.url
                            : TrovDownloadAPI.INFO_KEY_SAVE_PATH.equals(key) ? t.savePath : t.saveName;
                    if (value.length > Texts.MAX_INFO_VALUE) {
                        result = Simulation.BUFFER_TOO_SMALL;
                    } else {
                        info.value = Texts.textJson(key, Texts.decode(value, value.length));
                    }
                }
            } else {
                // The counters as they stand, whatever the engine answered: 0 where it wrote none.
                boolean wrote = result == Simulation.OK;
                info.value = Texts.trafficJson(wrote ? t.origin : 0, wrote ? t.p2p : 0, wrote ? t.p2s : 0,
                                               wrote ? t.dcdn : 0);
            }
            return record(Call.GET_TASK_INFO, true, taskId, key, result);
        }
    }

    @Override
    protected int setConcurrentTaskCount(int count) {
        synchronized (lock) {
            int scripted = begin(Call.SET_CONCURRENT_TASK_COUNT, false, 0);
            return plain(Call.SET_CONCURRENT_TASK_COUNT, Integer.toString(count),
                         scripted != 0 ? scripted : sim.setConcurrent(count));
        }
    }

    @Override
    protected int setDownloadSpeedLimit(int limit) {
        synchronized (lock) {
            int scripted = begin(Call.SET_DOWNLOAD_SPEED_LIMIT, false, 0);
            return plain(Call.SET_DOWNLOAD_SPEED_LIMIT, Integer.toString(limit),
                         scripted != 0 ? scripted : sim.setDownloadLimit(limit));
        }
    }

    @Override
    protected int setUploadSpeedLimit(int limit) {
        synchronized (lock) {
            int scripted = begin(Call.SET_UPLOAD_SPEED_LIMIT, false, 0);
            return plain(Call.SET_UPLOAD_SPEED_LIMIT, Integer.toString(limit),
                         scripted != 0 ? scripted : sim.checkLimit(limit));
        }
    }

    @Override
    protected int setUploadSwitch(int value) {
        synchronized (lock) {
            int scripted = begin(Call.SET_UPLOAD_SWITCH, false, 0);
            return plain(Call.SET_UPLOAD_SWITCH, Integer.toString(value),
                         scripted != 0 ? scripted : sim.checkSwitch(value));
        }
    }

    @Override
    protected int setDynamicLinkAcceleration(boolean enabled) {
        synchronized (lock) {
            int scripted = begin(Call.SET_DYNAMIC_LINK_ACCELERATION, false, 0);
            return plain(Call.SET_DYNAMIC_LINK_ACCELERATION, Boolean.toString(enabled),
                         scripted != 0 ? scripted : sim.setAcceleration(enabled));
        }
    }

    @Override
    public String toString() {
        return VERSION;
    }
}
