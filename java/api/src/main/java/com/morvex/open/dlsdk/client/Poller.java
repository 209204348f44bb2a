// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import com.morvex.open.dlsdk.IntHolder;
import com.morvex.open.dlsdk.TaskState;
import com.morvex.open.dlsdk.TrovDownloadAPI;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.locks.LockSupport;

/**
 * The one poller of an engine handle: a daemon thread that runs while at least one watch is open, or,
 * over an engine whose clock runs the rounds ({@link EngineCalls#runsPollerRounds()}), the thread that
 * moves that clock, each round at the time it is due there. Each
 * round reads the engine's finished list once, then each watched task's state once (one call for any
 * number of watches of one task), and hands the readings to the watches. A round in which no watched
 * state changed and no task finished makes nothing: the state record, the count holder and the id arrays
 * are the poller's own and reused.
 */
final class Poller implements Runnable {
    private static final ThreadLocal<int[]> LISTENER_DEPTH = ThreadLocal.withInitial(() -> new int[1]);
    private static final Comparator<TaskWatch> BY_ID = Comparator.comparingLong(w -> w.task().id());

    private final Engine engine;
    private final long intervalNanos;
    private final String threadName;
    private final boolean clockRuns;  // the engine's clock runs the rounds: no thread of our own

    private final Object lock = new Object();
    private final List<TaskWatch> watches = new ArrayList<>();  // guarded by lock
    private int changes;                                        // guarded by lock: adds and removals
    private Thread thread;                                      // guarded by lock: null when none runs
    private boolean stopped;                                    // guarded by lock: the handle closes
    private volatile boolean wake;  // ends the wait between rounds: the handle closes, or no watch is open
    private long nextDue = Long.MAX_VALUE;  // guarded by lock, when the clock runs the rounds: the next round

    // The poller's thread alone: this round's watches sorted by task id, their ids, and whether each
    // id was in the finished list; the engine's outputs.
    private TaskWatch[] round = new TaskWatch[0];
    private long[] roundIds = new long[0];
    private boolean[] finishedNow = new boolean[0];
    private int roundSize;
    private int roundChanges = -1;
    private final TaskState state = new TaskState();
    private final IntHolder count = new IntHolder();
    private long[] finished = new long[TaskLists.FIRST_CAPACITY];

    Poller(Engine engine, long intervalNanos, String threadName) {
        this.engine = engine;
        this.intervalNanos = intervalNanos;
        this.threadName = threadName;
        this.clockRuns = engine.calls.runsPollerRounds();
    }

    /** Starts watching; starts the thread when none runs. */
    void add(TaskWatch watch) {
        synchronized (lock) {
            if (stopped) throw new IllegalStateException("the engine handle is closed");
            watches.add(watch);
            changes++;
            if (clockRuns) {
                if (nextDue == Long.MAX_VALUE) nextDue = engine.calls.nanoTime();
            } else if (thread == null) {
                thread = new Thread(this, threadName);
                thread.setDaemon(true);
                thread.start();
            }
        }
        watch.completion().whenComplete((status, failure) -> remove(watch));
    }

    private void remove(TaskWatch watch) {
        synchronized (lock) {
            if (watches.remove(watch)) changes++;
            if (watches.isEmpty() && thread != null) {
                wake = true;
                LockSupport.unpark(thread);
            }
        }
    }

    /** What {@link Engine#close()} finishes once the engine is closed. */
    final class Stopped {
        private final TaskWatch[] open;
        private final Thread pollerThread;

        Stopped(TaskWatch[] open, Thread pollerThread) {
            this.open = open;
            this.pollerThread = pollerThread;
        }

        void endWatches(RuntimeException failure) {
            for (TaskWatch watch : open) watch.endNow(failure);
        }

        /** Waits for the poller's thread to end, unless this thread is it or is running a listener. */
        void awaitThread() {
            if (pollerThread == null || pollerThread == Thread.currentThread() || LISTENER_DEPTH.get()[0] > 0) {
                return;
            }
            boolean interrupted = false;
            while (pollerThread.isAlive()) {
                try {
                    pollerThread.join();
                } catch (InterruptedException e) {
                    interrupted = true;
                }
            }
            if (interrupted) Thread.currentThread().interrupt();
        }
    }

    /** Refuses new watches and wakes the thread to end; the open watches are ended by the caller. */
    Stopped stop() {
        synchronized (lock) {
            stopped = true;
            wake = true;
            Stopped result = new Stopped(watches.toArray(new TaskWatch[0]), thread);
            if (thread != null) LockSupport.unpark(thread);
            return result;
        }
    }

    /** When the clock runs the rounds: the time the next round is due, or Long.MAX_VALUE when none is. */
    long nextDue() {
        synchronized (lock) {
            return nextDue;
        }
    }

    /**
     * When the clock runs the rounds: runs each round due by {@code now}, on the calling thread, which the
     * engine's clock lets run one at a time.
     *
     * @return when the next round is due, or Long.MAX_VALUE when none is
     */
    long runDue(long now) {
        while (true) {
            long due;
            synchronized (lock) {
                due = nextDue;
                if (due > now) return due;
                if (!takeRound()) {
                    nextDue = Long.MAX_VALUE;
                    return Long.MAX_VALUE;
                }
                nextDue = due + intervalNanos;
            }
            try {
                poll();
            } catch (Throwable unexpected) {
                endAll(unexpected);
            }
        }
    }

    static void enterListener() {
        LISTENER_DEPTH.get()[0]++;
    }

    static void exitListener() {
        LISTENER_DEPTH.get()[0]--;
    }

    @Override
    public void run() {
        try {
            while (takeRound()) {
                long start = System.nanoTime();
                poll();
                long next = start + intervalNanos;
                for (long wait = next - System.nanoTime(); wait > 0 && !wake; wait = next - System.nanoTime()) {
                    LockSupport.parkNanos(this, wait);
                    Thread.interrupted();  // an interrupt would end every later wait at once: the thread is ours
                }
            }
        } catch (Throwable unexpected) {
            endAll(unexpected);
        }
    }

    /**
     * Takes the open watches for the next round, or ends the thread when there are none or the handle
     * closes: false then.
     */
    private boolean takeRound() {
        synchronized (lock) {
            if (stopped || watches.isEmpty()) {
                retire();
                return false;
            }
            wake = false;
            if (changes != roundChanges) {
                roundChanges = changes;
                roundSize = watches.size();
                if (round.length < roundSize) {
                    round = new TaskWatch[roundSize];
                    roundIds = new long[roundSize];
                    finishedNow = new boolean[roundSize];
                }
                for (int i = 0; i < roundSize; i++) round[i] = watches.get(i);
                Arrays.fill(round, roundSize, round.length, null);
                Arrays.sort(round, 0, roundSize, BY_ID);
                for (int i = 0; i < roundSize; i++) roundIds[i] = round[i].task().id();
            }
            return true;
        }
    }

    /** Ends this thread's turn (under the lock): the next watch starts a thread afresh. */
    private void retire() {
        thread = null;
        Arrays.fill(round, null);  // no listener of an ended watch stays reachable from here
        roundSize = 0;
        roundChanges = changes - 1;
    }

    /** One round: the finished list, then each task's state. */
    private void poll() {
        AtomicInteger slot = engine.tryEnter();
        if (slot == null) return;
        EngineException listFailure = null;
        try {
            finished = TaskLists.read(engine.calls, true, finished, count);
        } catch (EngineException e) {
            listFailure = e;
        } finally {
            InsideCalls.leave(slot);
        }
        if (listFailure != null) {
            for (int i = 0; i < roundSize; i++) round[i].fail(listFailure, true);
            return;
        }
        int finishedCount = count.value;
        Arrays.fill(finishedNow, 0, roundSize, false);
        for (int f = 0; f < finishedCount; f++) {
            int at = Arrays.binarySearch(roundIds, 0, roundSize, finished[f]);
            if (at < 0) continue;
            long id = finished[f];
            for (int i = at; i >= 0 && roundIds[i] == id; i--) finishedNow[i] = true;
            for (int i = at + 1; i < roundSize && roundIds[i] == id; i++) finishedNow[i] = true;
        }
        int result = TrovDownloadAPI.OK;
        boolean read = false;
        long readId = 0;
        for (int i = 0; i < roundSize; i++) {
            TaskWatch watch = round[i];
            if (watch.isDone()) continue;
            long id = roundIds[i];
            if (!read || id != readId) {  // one reading for every watch of a task
                slot = engine.tryEnter();
                if (slot == null) return;
                try {
                    result = engine.calls.getTaskState(id, state);
                } finally {
                    InsideCalls.leave(slot);
                }
                read = true;
                readId = id;
            }
            if (result != TrovDownloadAPI.OK) {
                watch.fail(Task.failure(result, "getTaskState", id), true);
                continue;
            }
            try {
                watch.observe(state, finishedNow[i]);
            } catch (Throwable t) {
                watch.fail(t, false);
            }
        }
    }

    private void endAll(Throwable failure) {
        TaskWatch[] open;
        synchronized (lock) {
            retire();
            open = watches.toArray(new TaskWatch[0]);
        }
        for (TaskWatch watch : open) watch.fail(failure, false);
    }
}
