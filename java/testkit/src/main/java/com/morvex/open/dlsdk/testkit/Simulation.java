// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.testkit;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;

/**
 * The engine's behaviour, as the stand-in engine of the library's own tests has it: its codes, task
 * states, settings, lists, traffic counters, and progress that advances with the clock and the speed
 * limit. The caller holds the lock of the engine around every method and has brought the clock's time in
 * with {@link #advanceTo(long)} first.
 *
 * <p>Codes: 0 success, 1 already initialised, 2 not initialised, 3 invalid argument, 4 unknown task, 5
 * unknown info key, 6 value out of range, 7 buffer too small, 8 out of memory. States: 0 waiting, 1
 * running, 2 stopped (new, or stopped), 3 finished, 4 failed (a URL of another scheme than {@code http://},
 * {@code https://} or {@code ftp://}, error 101; or as a test scripted it). Running tasks share 16 MiB/s,
 * or the download speed limit (KiB/s) when lower, in equal parts; a task's size, 32 to 64 MiB, follows
 * from its URL.
 */
final class Simulation {
    static final int OK = 0;
    static final int ALREADY_INITIALISED = 1;
    static final int NOT_INITIALISED = 2;
    static final int INVALID_ARGUMENT = 3;
    static final int UNKNOWN_TASK = 4;
    static final int UNKNOWN_INFO_KEY = 5;
    static final int OUT_OF_RANGE = 6;
    static final int BUFFER_TOO_SMALL = 7;

    static final int WAITING = 0;
    static final int RUNNING = 1;
    static final int STOPPED = 2;
    static final int FINISHED = 3;
    static final int FAILED = 4;
    static final int ERR_UNSUPPORTED_SCHEME = 101;

    private static final long MIB = 1024 * 1024;
    private static final long BANDWIDTH = 16 * MIB;
    private static final long MICROS_PER_SECOND = 1_000_000;
    private static final long FIRST_TASK_ID = 0x1000;
    private static final int DEFAULT_CONCURRENT = 5;
    private static final int MAX_CONCURRENT = 64;
    static final int LOGIN_BUFFER = 4096;

    /** What a test scripted for the attempts of the tasks of one URL. */
    static final class Attempt {
        final int failCode;  // 0: stalls instead of failing
        final long atBytes;  // where it fails or stalls; -1 with failCode 0: finishes at once
        int attemptsLeft;

        Attempt(int failCode, long atBytes, int attempts) {
            this.failCode = failCode;
            this.atBytes = atBytes;
            this.attemptsLeft = attempts;
        }
    }

    static final class Task {
        final byte[] url;
        final byte[] savePath;
        final byte[] saveName;
        final String urlText;
        final long totalSize;
        long downloaded;
        long carry;  // byte-microseconds short of the next whole byte
        int state = STOPPED;
        int err;
        long queuedAt;
        long origin;
        long p2p;
        long p2s;
        long dcdn;
        Attempt attempt;  // this attempt's script, or null
        boolean stalled;

        Task(String urlText, byte[] url, byte[] savePath, byte[] saveName) {
            this.urlText = urlText;
            this.url = url;
            this.savePath = savePath;
            this.saveName = saveName;
            this.totalSize = sizeForUrl(url);
        }

        /** Where this attempt stops downloading before the end: a scripted failure or stall, or none. */
        long stopAt() {
            return attempt != null && attempt.atBytes >= 0 ? Math.min(attempt.atBytes, totalSize) : totalSize;
        }
    }

    boolean initialised;
    private boolean saveTasks;
    private int concurrent = DEFAULT_CONCURRENT;
    private int downloadLimitKib;
    private int acceleration;
    final TreeMap<Long, Task> tasks = new TreeMap<>();
    private long nextId = FIRST_TASK_ID;
    private long nextQueueSeq;
    private long timeUs;
    final Map<String, Attempt> attempts = new TreeMap<>();

    static long sizeForUrl(byte[] url) {
        long hash = 0xcbf29ce484222325L;  // FNV-1a
        for (byte c : url) {
            hash ^= c & 0xFF;
            hash *= 0x100000001b3L;
        }
        return 32 * MIB + Long.remainderUnsigned(hash, 32 * MIB);
    }

    private static boolean schemeSupported(byte[] url) {
        for (String scheme : new String[] {"http://", "https://", "ftp://"}) {
            if (url.length < scheme.length()) continue;
            boolean match = true;
            for (int i = 0; i < scheme.length() && match; i++) match = url[i] == scheme.charAt(i);
            if (match) return true;
        }
        return false;
    }

    private long runningCount() {
        long n = 0;
        for (Task t : tasks.values()) {
            if (t.state == RUNNING && !t.stalled) n++;
        }
        return n;
    }

    /** Bytes per second of each running task. */
    long taskRate() {
        long n = runningCount();
        if (n == 0) return 0;
        long bandwidth = BANDWIDTH;
        if (downloadLimitKib > 0) bandwidth = Math.min(bandwidth, downloadLimitKib * 1024L);
        return Math.max(bandwidth / n, 1);
    }

    private void promote() {
        long running = 0;
        for (Task t : tasks.values()) {
            if (t.state == RUNNING) running++;
        }
        while (running < concurrent) {
            Task next = null;
            for (Task t : tasks.values()) {
                if (t.state == WAITING && (next == null || t.queuedAt < next.queuedAt)) next = t;
            }
            if (next == null) return;
            next.state = RUNNING;
            running++;
            reachedStop(next);
        }
    }

    private void countTraffic(Task t, long bytes) {
        boolean accelerated = acceleration != 0;
        long dcdn = accelerated ? bytes * 3 / 10 : 0;
        long p2p = accelerated ? bytes / 5 : bytes / 4;
        long p2s = accelerated ? bytes * 3 / 20 : bytes / 5;
        t.dcdn += dcdn;
        t.p2p += p2p;
        t.p2s += p2s;
        t.origin += bytes - dcdn - p2p - p2s;
    }

    private void download(Task t, long byteUs) {
        long acc = t.carry + byteUs;
        long bytes = acc / MICROS_PER_SECOND;
        t.carry = acc % MICROS_PER_SECOND;
        long remaining = t.stopAt() - t.downloaded;
        if (bytes >= remaining) {
            bytes = remaining;
            t.carry = 0;
        }
        t.downloaded += bytes;
        countTraffic(t, bytes);
        reachedStop(t);
    }

    /** A running task at its stop: finished at its end, else failed or stalled as scripted. */
    private void reachedStop(Task t) {
        if (t.stalled || t.downloaded < t.stopAt()) return;
        if (t.downloaded == t.totalSize) {
            t.state = FINISHED;
        } else if (t.attempt.failCode != 0) {
            t.state = FAILED;
            t.err = t.attempt.failCode;
        } else {
            t.stalled = true;
        }
    }

    /** Brings every task up to {@code nowUs}, from one task's stop to the next. */
    void advanceTo(long nowUs) {
        if (!initialised || nowUs <= timeUs) return;  // every change made since promoted its tasks
        long t = timeUs;
        promote();
        while (t < nowUs) {
            long rate = taskRate();
            if (rate == 0) break;
            long step = nowUs - t;
            for (Task task : tasks.values()) {
                if (task.state != RUNNING || task.stalled) continue;
                long need = (task.stopAt() - task.downloaded) * MICROS_PER_SECOND - task.carry;
                step = Math.min(step, (need + rate - 1) / rate);
            }
            for (Task task : tasks.values()) {
                if (task.state == RUNNING && !task.stalled) download(task, rate * step);
            }
            t += step;
            promote();
        }
        timeUs = Math.max(timeUs, nowUs);
    }

    int init(String appId, int saveTasksFlag, long nowUs) {
        if (initialised) return ALREADY_INITIALISED;
        if (appId == null || appId.isEmpty()) return INVALID_ARGUMENT;
        saveTasks = saveTasksFlag != 0;
        if (!saveTasks) tasks.clear();
        concurrent = DEFAULT_CONCURRENT;
        downloadLimitKib = 0;
        acceleration = 0;
        timeUs = nowUs;
        initialised = true;
        return OK;
    }

    int uninit() {
        if (!initialised) return NOT_INITIALISED;
        for (Task t : tasks.values()) {
            if (t.state == WAITING || t.state == RUNNING) t.state = STOPPED;
        }
        if (!saveTasks) tasks.clear();
        initialised = false;
        return OK;
    }

    /** A new task's id, or the negated code. */
    long create(String url, String savePath, String saveName) {
        if (!initialised) return -NOT_INITIALISED;
        if (url == null || savePath == null || saveName == null || url.isEmpty() || savePath.isEmpty()
                || saveName.isEmpty()) {
            return -INVALID_ARGUMENT;
        }
        long id = nextId++;
        tasks.put(id, new Task(url, Texts.modifiedUtf8(url), Texts.modifiedUtf8(savePath),
                               Texts.modifiedUtf8(saveName)));
        return id;
    }

    int start(long id) {
        if (!initialised) return NOT_INITIALISED;
        Task t = tasks.get(id);
        if (t == null) return UNKNOWN_TASK;
        if (t.state != STOPPED && t.state != FAILED) return OK;
        if (!schemeSupported(t.url)) {
            t.state = FAILED;
            t.err = ERR_UNSUPPORTED_SCHEME;
            return OK;
        }
        t.attempt = null;
        t.stalled = false;
        Attempt scripted = attempts.get(t.urlText);
        if (scripted != null && scripted.attemptsLeft != 0) {
            if (scripted.attemptsLeft > 0) scripted.attemptsLeft--;
            if (scripted.failCode == 0 && scripted.atBytes < 0) {  // finishes at once
                countTraffic(t, t.totalSize - t.downloaded);
                t.downloaded = t.totalSize;
                t.carry = 0;
                t.state = FINISHED;
                t.err = 0;
                return OK;
            }
            t.attempt = scripted;
        }
        t.state = WAITING;
        t.err = 0;
        t.queuedAt = nextQueueSeq++;
        promote();
        return OK;
    }

    int stop(long id) {
        if (!initialised) return NOT_INITIALISED;
        Task t = tasks.get(id);
        if (t == null) return UNKNOWN_TASK;
        if (t.state == WAITING || t.state == RUNNING) {
            t.state = STOPPED;
            t.stalled = false;
            promote();
        }
        return OK;
    }

    int delete(long id) {
        if (!initialised) return NOT_INITIALISED;
        if (tasks.remove(id) == null) return UNKNOWN_TASK;
        promote();
        return OK;
    }

    /** The task's state into {@code out} (speed, state, total, downloaded, error), or a code. */
    int state(long id, long[] out) {
        if (!initialised) return NOT_INITIALISED;
        Task t = tasks.get(id);
        if (t == null) return UNKNOWN_TASK;
        out[0] = t.state == RUNNING && !t.stalled ? taskRate() : 0;
        out[1] = t.state;
        out[2] = t.totalSize;
        out[3] = t.downloaded;
        out[4] = t.err;
        return OK;
    }

    /** The ids of one list, in the engine's order. */
    List<Long> list(boolean finished) {
        List<Long> ids = new ArrayList<>();
        for (Map.Entry<Long, Task> e : tasks.entrySet()) {
            if ((e.getValue().state == FINISHED) == finished) ids.add(e.getKey());
        }
        return ids;
    }

    int setConcurrent(int count) {
        if (!initialised) return NOT_INITIALISED;
        if (count < 1 || count > MAX_CONCURRENT) return OUT_OF_RANGE;
        concurrent = count;
        promote();
        return OK;
    }

    int setDownloadLimit(int limit) {
        if (!initialised) return NOT_INITIALISED;
        if (limit < 0) return OUT_OF_RANGE;
        downloadLimitKib = limit;
        return OK;
    }

    int checkLimit(int limit) {
        if (!initialised) return NOT_INITIALISED;
        return limit < 0 ? OUT_OF_RANGE : OK;
    }

    int checkSwitch(int value) {
        if (!initialised) return NOT_INITIALISED;
        return value != 0 && value != 1 ? OUT_OF_RANGE : OK;
    }

    int setAcceleration(boolean enabled) {
        if (!initialised) return NOT_INITIALISED;
        acceleration = enabled ? 1 : 0;
        return OK;
    }
}
