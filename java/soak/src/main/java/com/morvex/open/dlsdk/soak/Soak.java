// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.soak;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.IntHolder;
import com.morvex.open.dlsdk.LongHolder;
import com.morvex.open.dlsdk.P2spTaskParam;
import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TaskState;
import com.morvex.open.dlsdk.TrovDownloadAPI;
import com.morvex.open.dlsdk.testing.FakeEngine;
import com.morvex.open.dlsdk.testing.FakeEngine.Fn;
import com.morvex.open.dlsdk.testing.ProcessFacts;
import com.morvex.open.dlsdk.testing.UntypedApi;
import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Objects;
import java.util.SplittableRandom;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.atomic.AtomicLong;

/**
 * Soak run of the bridge: threads that call all seventeen entry points in a random mix, null arguments,
 * unknown keys, holders of classes that lack the field and engine failures included, each against the
 * stand-in engine scripted on its own thread, and check every result: the code, what the holder or the
 * state object holds afterwards, and what the engine received. Reports the calls made, the wrong results
 * and the resident memory after warm-up and at the end; fails on any wrong result or when resident memory
 * grew by the limit or more.
 *
 * <p>Run it with a fixed Java heap ({@code -Xms} equal to {@code -Xmx}, {@code -XX:+AlwaysPreTouch}), so
 * that resident growth after warm-up measures native memory, and under {@code -Xcheck:jni}.
 *
 * <pre>
 * java ... com.morvex.open.dlsdk.soak.Soak [--calls N] [--threads N] [--warmup N] [--seed N]
 *     [--max-rss-growth-mib N]
 * </pre>
 */
public final class Soak {
    private static final int OK = TrovDownloadAPI.OK;
    private static final int INVALID_ARGUMENT = TrovDownloadAPI.DL_ERR_INVALID_ARGUMENT;
    private static final int UNSUPPORTED_INFO_KEY = TrovDownloadAPI.DL_ERR_UNSUPPORTED_INFO_KEY;

    /** Results the scripted engine answers with: success most often, then codes of every sign. */
    private static final int[] RESULTS = {
        0, 0, 0, 0, 0, 0, 1, -1, 7, 9112, Integer.MIN_VALUE, Integer.MAX_VALUE,
    };

    /** Java texts handed to the engine: null, empty, non-ASCII, beyond the BMP, U+0000, a lone surrogate. */
    private static final String[] TEXTS = {
        null, "", "app", "\u00e9\u20ac", "\ud83d\ude00", "a\u0000b", "\ud800x", "x".repeat(1000),
        "/data/downloads", "https://example.com/f.bin",
    };

    private static final byte[][] TEXT_MUTF8 = new byte[TEXTS.length][];

    /** What the engine writes (bytes, the length it reports or -1 for their number) and what Java sees. */
    private record EngineText(byte[] bytes, long length, String expected) {}

    private static final EngineText[] LOGIN_TEXTS = {
        text(utf8("welcome guest"), "welcome guest"),
        text(null, ""),
        text(utf8("\u00e9\u20ac\ud83d\ude00"), "\u00e9\u20ac\ud83d\ude00"),
        text(bytes("first", 0, "second"), "first"),
        text(bytes("a", 0xFF, "b"), "a\ufffdb"),
        text(utf8("a".repeat(4096)), "a".repeat(4095)),
        text(concat(utf8("b".repeat(4093)), utf8("\ud83d\ude00")), "b".repeat(4093) + "\ufffd"),
        text(bytes(0xED, 0xA0, 0x80), "\ufffd\ufffd\ufffd"),
    };

    private static final EngineText[] VERSION_TEXTS = {
        text(utf8("pelorn-standin 1.0.0"), "pelorn-standin 1.0.0"),
        text(null, ""),
        text(utf8("v".repeat(128)), "v".repeat(127)),
        text(concat(utf8("v".repeat(126)), utf8("\u20ac")), "v".repeat(126) + "\ufffd"),
        text(utf8("1.0 \ud83d\ude00"), "1.0 \ud83d\ude00"),
    };

    private static final EngineText[] INFO_VALUES = {
        text(utf8("https://example.com/file.bin?a=1&b=2"), "https://example.com/file.bin?a=1&b=2"),
        text(utf8("/data/downloads/a.bin"), "/data/downloads/a.bin"),
        text(utf8(""), ""),
        text(utf8("q\"s\\t\tc\u0001f\u001f\b\f\n\r/\u007f"), "q\"s\\t\tc\u0001f\u001f\b\f\n\r/\u007f"),
        text(bytes("a", 0, "b"), "a\u0000b"),
        text(utf8("\u00e9\u20ac\ud83d\ude00\ud834\udd1e"), "\u00e9\u20ac\ud83d\ude00\ud834\udd1e"),
        text(bytes("a", 0xFF, "b"), "a\ufffdb"),
        text(bytes("ab", 0xE2, 0x82), "ab\ufffd"),
        new EngineText(utf8("abcdef"), 3, "abc"),
        text(utf8("x".repeat(4096)), "x".repeat(4096)),
        new EngineText(utf8("y".repeat(4096)), 5000, "y".repeat(4096)),
        new EngineText(utf8("short"), 10, "short\u0000\u0000\u0000\u0000\u0000"),
        new EngineText(utf8("z".repeat(4095)), 0xFFFFFFFFL, "z".repeat(4095) + "\u0000"),
        text(concat(utf8("z".repeat(4094)), utf8("\ud83d\ude00")), "z".repeat(4094) + "\ufffd"),
        text(concat(utf8("\ud83d\ude00"), bytes(0xC0, 0xAF)), "\ud83d\ude00\ufffd\ufffd"),
        text(bytes(0xED, 0xA0, 0x80), "\ufffd\ufffd\ufffd"),
    };

    private static final String[] TEXT_KEYS = {"url", "save_path", "save_name"};
    private static final String[] UNKNOWN_KEYS = {
        "URL", "Url", "url ", " url", "", "ur", "traffic2", "save-path", "url\u0000",
    };

    private static final long SENTINEL = 0x5A5A5A5A5A5AL;

    private final AtomicLong failures = new AtomicLong();
    private final ConcurrentLinkedQueue<String> firstFailures = new ConcurrentLinkedQueue<>();

    private Soak() {}

    public static void main(String[] args) throws Exception {
        long calls = 1_000_000;
        int threads = 8;
        long warmup = -1;
        long seed = 1;
        long maxGrowthMib = -1;
        for (int i = 0; i < args.length; i += 2) {
            String value = i + 1 < args.length ? args[i + 1] : "";
            switch (args[i]) {
                case "--calls" -> calls = Long.parseLong(value);
                case "--threads" -> threads = Integer.parseInt(value);
                case "--warmup" -> warmup = Long.parseLong(value);
                case "--seed" -> seed = Long.parseLong(value);
                case "--max-rss-growth-mib" -> maxGrowthMib = Long.parseLong(value);
                default -> {
                    System.err.println("unknown option " + args[i]);
                    System.exit(2);
                }
            }
        }
        if (warmup < 0) warmup = calls / 10;
        System.exit(new Soak().run(calls, threads, warmup, seed, maxGrowthMib));
    }

    private int run(long calls, int threadCount, long warmup, long seed, long maxGrowthMib) throws Exception {
        for (int i = 0; i < TEXTS.length; i++) {
            TEXT_MUTF8[i] = TEXTS[i] == null ? null : modifiedUtf8(TEXTS[i]);
        }
        Runtime rt = Runtime.getRuntime();
        System.out.printf("soak: %d calls on %d threads, warm-up %d calls; heap %d MiB (max %d MiB), "
                + "resident %d KiB%n", calls, threadCount, warmup, rt.totalMemory() >> 20,
                rt.maxMemory() >> 20, residentKib());

        List<Worker> workers = new ArrayList<>();
        List<Thread> threads = new ArrayList<>();
        for (int i = 0; i < threadCount; i++) {
            long quota = calls / threadCount + (i < calls % threadCount ? 1 : 0);
            Worker w = new Worker(new SplittableRandom(seed * 1_000_003L + i), quota);
            workers.add(w);
            Thread t = new Thread(w, "soak-" + i);
            threads.add(t);
            t.start();
        }

        long rssWarm = -1;
        long nextReport = Math.max(calls / 10, 1);
        while (threads.stream().anyMatch(Thread::isAlive)) {
            Thread.sleep(20);
            long made = workers.stream().mapToLong(w -> w.made.get()).sum();
            if (rssWarm < 0 && made >= warmup) {
                rssWarm = residentKib();
                System.out.printf("soak: warm-up done at %d calls, resident %d KiB%n", made, rssWarm);
            }
            if (made >= nextReport) {
                System.out.printf("soak: %d calls, %d wrong, resident %d KiB%n", made, failures.get(),
                        residentKib());
                while (nextReport <= made) nextReport += Math.max(calls / 10, 1);
            }
        }
        for (Thread t : threads) t.join();
        long rssEnd = residentKib();
        if (rssWarm < 0) rssWarm = rssEnd;

        long made = workers.stream().mapToLong(w -> w.made.get()).sum();
        long thrown = workers.stream().mapToLong(w -> w.expectedThrows).sum();
        long growth = rssEnd - rssWarm;
        System.out.printf("soak: calls made %d (%d of them threw the JVM's NoSuchFieldError, as expected)%n",
                made, thrown);
        System.out.printf("soak: wrong results %d%n", failures.get());
        System.out.printf("soak: resident after warm-up %d KiB, at end %d KiB, growth %d KiB%n", rssWarm,
                rssEnd, growth);
        for (String f : firstFailures) System.out.println("soak: WRONG " + f);
        int status = 0;
        if (failures.get() != 0) status = 1;
        if (made != calls) {
            System.out.println("soak: FAILED: not every call was made (a thread died?)");
            status = 1;
        }
        if (maxGrowthMib >= 0 && growth >= maxGrowthMib * 1024) {
            System.out.printf("soak: FAILED: resident memory grew by %d KiB, the limit is %d MiB%n", growth,
                    maxGrowthMib);
            status = 1;
        }
        System.out.println(status == 0 ? "soak: PASSED" : "soak: FAILED");
        return status;
    }

    private void fail(String what) {
        if (failures.incrementAndGet() <= 20) {
            firstFailures.add(Thread.currentThread().getName() + ": " + what);
        }
    }

    /** One thread's share of the calls; every call checked where it is made. */
    private final class Worker implements Runnable {
        final SplittableRandom rnd;
        final long quota;
        final AtomicLong made = new AtomicLong();
        long expectedThrows;

        final InitParam initParam = new InitParam();
        final P2spTaskParam taskParam = new P2spTaskParam();
        final StringHolder stringHolder = new StringHolder();
        final LongHolder longHolder = new LongHolder();
        final IntHolder intHolder = new IntHolder();
        final TaskState state = new TaskState();
        final String before = new String("before");

        Worker(SplittableRandom rnd, long quota) {
            this.rnd = rnd;
            this.quota = quota;
        }

        @Override
        public void run() {
            try {
                for (long i = 0; i < quota; i++) {
                    FakeEngine.begin();
                    oneCall();
                    made.lazySet(i + 1);
                }
            } catch (Throwable t) {
                fail("unexpected " + t);
            } finally {
                FakeEngine.end();
            }
        }

        boolean sometimes(int percent) {
            return rnd.nextInt(100) < percent;
        }

        int result() {
            return RESULTS[rnd.nextInt(RESULTS.length)];
        }

        int textIndex() {
            return rnd.nextInt(TEXTS.length);
        }

        // Checks. Messages are built only for a wrong result: the run makes millions of checks.

        void expect(boolean ok, String call, String what) {
            if (!ok) fail(call + ": " + what);
        }

        void expectCode(int got, int want, String call) {
            if (got != want) fail(call + ": result " + got + ", expected " + want);
        }

        void expectCalls(Fn fn, int want, String call) {
            int got = FakeEngine.callCount(fn);
            if (got != want) fail(call + ": " + got + " engine calls, expected " + want);
        }

        void expectEngineInt(Fn fn, long want, String call, String what) {
            long got = FakeEngine.lastInt(fn);
            if (got != want) fail(call + ": the engine received " + what + " " + got + ", expected " + want);
        }

        void expectEngineString(Fn fn, int idx, int text, String call) {
            if (!Arrays.equals(FakeEngine.lastString(fn, idx), TEXT_MUTF8[text])) {
                fail(call + ": the engine received other bytes for string " + idx + " ("
                        + describe(TEXTS[text]) + ")");
            }
        }

        void expectText(String got, String want, String call) {
            if (!want.equals(got)) {
                fail(call + ": holder holds " + describe(got) + ", expected " + describe(want));
            }
        }

        void oneCall() {
            int pick = rnd.nextInt(100);
            if (pick < 6) init();
            else if (pick < 8) uninit();
            else if (pick < 16) login();
            else if (pick < 22) version();
            else if (pick < 30) createP2spTask();
            else if (pick < 45) taskControl(pick);
            else if (pick < 53) getTaskState();
            else if (pick < 65) taskList(pick < 59);
            else if (pick < 85) getTaskInfo();
            else if (pick < 98) setter(pick % 5);
            else wrongClass();
        }

        void init() {
            if (sometimes(5)) {
                expectCode(TrovDownloadAPI.init(null), INVALID_ARGUMENT, "init(null)");
                expectCalls(Fn.INIT, 0, "init(null)");
                return;
            }
            int a = textIndex(), b = textIndex(), c = textIndex();
            int saveTasks = rnd.nextInt(4) == 0 ? rnd.nextInt() : rnd.nextInt(3) - 1;
            initParam.appId = TEXTS[a];
            initParam.appVersion = TEXTS[b];
            initParam.cfgPath = TEXTS[c];
            initParam.saveTasks = saveTasks;
            int rc = result();
            FakeEngine.setResult(Fn.INIT, rc);
            expectCode(TrovDownloadAPI.init(initParam), rc, "init");
            expectCalls(Fn.INIT, 1, "init");
            expectEngineString(Fn.INIT, 0, a, "init");
            expectEngineString(Fn.INIT, 1, b, "init");
            expectEngineString(Fn.INIT, 2, c, "init");
            expectEngineInt(Fn.INIT, saveTasks != 0 ? 1 : 0, "init", "save_tasks for " + saveTasks + ":");
        }

        void uninit() {
            int rc = result();
            FakeEngine.setResult(Fn.UNINIT, rc);
            expectCode(TrovDownloadAPI.uninit(), rc, "uninit");
            expectCalls(Fn.UNINIT, 1, "uninit");
        }

        void login() {
            int t = textIndex();
            if (sometimes(5)) {
                expectCode(TrovDownloadAPI.login(TEXTS[t], null), INVALID_ARGUMENT, "login(text, null)");
                expectCalls(Fn.LOGIN, 0, "login(text, null)");
                return;
            }
            EngineText out = LOGIN_TEXTS[rnd.nextInt(LOGIN_TEXTS.length)];
            if (out.bytes() != null) FakeEngine.setOutputBytes(Fn.LOGIN, out.bytes());
            int rc = result();
            FakeEngine.setResult(Fn.LOGIN, rc);
            stringHolder.value = before;
            expectCode(TrovDownloadAPI.login(TEXTS[t], stringHolder), rc, "login");
            expectEngineString(Fn.LOGIN, 0, t, "login");
            expectHolder(rc, out.expected(), "login");
        }

        void version() {
            if (sometimes(5)) {
                expectCode(TrovDownloadAPI.version(null), INVALID_ARGUMENT, "version(null)");
                expectCalls(Fn.VERSION, 0, "version(null)");
                return;
            }
            EngineText out = VERSION_TEXTS[rnd.nextInt(VERSION_TEXTS.length)];
            if (out.bytes() != null) FakeEngine.setOutputBytes(Fn.VERSION, out.bytes());
            if (sometimes(20)) FakeEngine.setOutputLength(Fn.VERSION, rnd.nextInt());
            int rc = result();
            FakeEngine.setResult(Fn.VERSION, rc);
            stringHolder.value = before;
            expectCode(TrovDownloadAPI.version(stringHolder), rc, "version");
            expectEngineInt(Fn.VERSION, 128, "version", "the length on entry");
            expectHolder(rc, out.expected(), "version");
        }

        /** Written with the expected text on success; on failure still the very object it held before. */
        void expectHolder(int rc, String expected, String call) {
            if (rc == OK) {
                expectText(stringHolder.value, expected, call);
            } else {
                expect(stringHolder.value == before, call, "holder written although the engine failed");
            }
        }

        void createP2spTask() {
            int a = textIndex(), b = textIndex(), c = textIndex();
            taskParam.savePath = TEXTS[a];
            taskParam.saveName = TEXTS[b];
            taskParam.url = TEXTS[c];
            int nulls = rnd.nextInt(40);
            if (nulls < 2) {
                P2spTaskParam p = nulls == 0 ? null : taskParam;
                LongHolder h = nulls == 0 ? longHolder : null;
                String call = "createP2spTask with null";
                expectCode(TrovDownloadAPI.createP2spTask(p, h), INVALID_ARGUMENT, call);
                expectCalls(Fn.CREATE_P2SP_TASK, 0, call);
                return;
            }
            boolean scripted = sometimes(70);
            long id = rnd.nextLong();
            if (scripted) FakeEngine.setOutputTaskId(id);
            int rc = result();
            FakeEngine.setResult(Fn.CREATE_P2SP_TASK, rc);
            longHolder.value = SENTINEL;
            expectCode(TrovDownloadAPI.createP2spTask(taskParam, longHolder), rc, "createP2spTask");
            expectEngineString(Fn.CREATE_P2SP_TASK, 0, a, "createP2spTask");
            expectEngineString(Fn.CREATE_P2SP_TASK, 1, b, "createP2spTask");
            expectEngineString(Fn.CREATE_P2SP_TASK, 2, c, "createP2spTask");
            if (longHolder.value != (scripted ? id : 0)) fail("createP2spTask: holder " + longHolder.value);
        }

        void taskControl(int pick) {
            long id = rnd.nextLong();
            int rc = result();
            if (pick < 35) {
                FakeEngine.setResult(Fn.START_TASK, rc);
                expectCode(TrovDownloadAPI.startTask(id), rc, "startTask");
                expect(FakeEngine.lastTaskId(Fn.START_TASK) == id, "startTask", "another task id");
            } else if (pick < 40) {
                FakeEngine.setResult(Fn.STOP_TASK, rc);
                expectCode(TrovDownloadAPI.stopTask(id), rc, "stopTask");
                expect(FakeEngine.lastTaskId(Fn.STOP_TASK) == id, "stopTask", "another task id");
            } else {
                boolean flag = rnd.nextBoolean();
                FakeEngine.setResult(Fn.DELETE_TASK, rc);
                expectCode(TrovDownloadAPI.deleteTask(id, flag), rc, "deleteTask");
                expect(FakeEngine.lastTaskId(Fn.DELETE_TASK) == id, "deleteTask", "another task id");
                expectEngineInt(Fn.DELETE_TASK, flag ? 1 : 0, "deleteTask", "the flag");
            }
        }

        void getTaskState() {
            long id = rnd.nextLong();
            if (sometimes(5)) {
                String call = "getTaskState(id, null)";
                expectCode(TrovDownloadAPI.getTaskState(id, null), INVALID_ARGUMENT, call);
                expectCalls(Fn.GET_TASK_STATE, 0, call);
                return;
            }
            boolean scripted = sometimes(80);
            long speed = rnd.nextLong(), total = rnd.nextLong(), done = rnd.nextLong();
            byte code = (byte) rnd.nextInt(256);
            int err = rnd.nextInt(), token = rnd.nextInt();
            if (scripted) FakeEngine.setOutputState(speed, total, done, code, err, token);
            int rc = result();
            FakeEngine.setResult(Fn.GET_TASK_STATE, rc);
            state.speed = state.totalSize = state.downloadedSize = SENTINEL;
            state.stateCode = state.taskErrCode = state.taskTokenErr = -7;
            expectCode(TrovDownloadAPI.getTaskState(id, state), rc, "getTaskState");
            expect(FakeEngine.lastTaskId(Fn.GET_TASK_STATE) == id, "getTaskState", "another task id");
            boolean ok;
            if (rc != OK) {
                ok = state.speed == SENTINEL && state.totalSize == SENTINEL
                        && state.downloadedSize == SENTINEL && state.stateCode == -7
                        && state.taskErrCode == -7 && state.taskTokenErr == -7;
            } else if (scripted) {
                ok = state.speed == speed && state.totalSize == total && state.downloadedSize == done
                        && state.stateCode == (code & 0xFF) && state.taskErrCode == err
                        && state.taskTokenErr == token;
            } else {
                ok = state.speed == 0 && state.totalSize == 0 && state.downloadedSize == 0
                        && state.stateCode == 0 && state.taskErrCode == 0 && state.taskTokenErr == 0;
            }
            if (!ok) fail("getTaskState: the state object holds other values (engine result " + rc + ")");
        }

        void taskList(boolean unfinished) {
            Fn fn = unfinished ? Fn.GET_UNFINISHED_TASKS : Fn.GET_FINISHED_TASKS;
            String call = unfinished ? "getUnfinishedTask" : "getFinishedTask";
            long[] ids = sometimes(20) ? null : new long[rnd.nextInt(7)];
            if (ids != null) Arrays.fill(ids, -7);
            if (sometimes(5)) {
                int rc = unfinished ? TrovDownloadAPI.getUnfinishedTask(ids, null)
                                    : TrovDownloadAPI.getFinishedTask(ids, null);
                expectCode(rc, INVALID_ARGUMENT, call);
                expectCalls(fn, 0, call);
                return;
            }
            long[] out = null;
            if (sometimes(70)) {
                out = new long[rnd.nextInt(9)];
                for (int i = 0; i < out.length; i++) out[i] = rnd.nextLong();
                FakeEngine.setOutputIds(fn, out);
            }
            boolean countScripted = sometimes(50);
            int count = rnd.nextInt(12) - 1;
            if (countScripted) FakeEngine.setOutputLength(fn, count);
            int rc = result();
            FakeEngine.setResult(fn, rc);
            intHolder.value = -7;
            int got = unfinished ? TrovDownloadAPI.getUnfinishedTask(ids, intHolder)
                                 : TrovDownloadAPI.getFinishedTask(ids, intHolder);
            int capacity = ids == null ? 0 : ids.length;
            expectCode(got, rc, call);
            expectEngineInt(fn, capacity, call, "the count on entry");
            expect(FakeEngine.lastBufferNull(fn) == (ids == null ? 1 : 0), call, "buffer null or not");
            if (intHolder.value != (countScripted ? count : capacity)) {
                fail(call + ": holder " + intHolder.value);
            }
            if (ids != null) {
                int written = out == null ? 0 : Math.min(out.length, capacity);
                boolean ok = true;
                for (int i = 0; i < ids.length; i++) ok &= ids[i] == (i < written ? out[i] : -7);
                if (!ok) fail(call + ": the array holds " + Arrays.toString(ids));
            }
        }

        void getTaskInfo() {
            long id = rnd.nextLong();
            int kind = rnd.nextInt(100);
            if (kind < 5) {
                String key = kind < 2 ? null : TEXT_KEYS[0];
                StringHolder h = kind < 2 ? stringHolder : null;
                String call = "getTaskInfo with null";
                expectCode(TrovDownloadAPI.getTaskInfo(id, key, h), INVALID_ARGUMENT, call);
                expectCalls(Fn.GET_TASK_INFO, 0, call);
                return;
            }
            stringHolder.value = before;
            int rc = result();
            FakeEngine.setResult(Fn.GET_TASK_INFO, rc);
            if (kind < 15) {
                String key = UNKNOWN_KEYS[rnd.nextInt(UNKNOWN_KEYS.length)];
                expectCode(TrovDownloadAPI.getTaskInfo(id, key, stringHolder), UNSUPPORTED_INFO_KEY,
                        "getTaskInfo(an unknown key)");
                expectCalls(Fn.GET_TASK_INFO, 0, "getTaskInfo(an unknown key)");
                expect(stringHolder.value == before, "getTaskInfo(an unknown key)", "holder written");
                return;
            }
            String key;
            String expected;
            if (kind < 70) {
                key = TEXT_KEYS[rnd.nextInt(TEXT_KEYS.length)];
                EngineText value = INFO_VALUES[rnd.nextInt(INFO_VALUES.length)];
                FakeEngine.setOutputBytes(Fn.GET_TASK_INFO, value.bytes());
                long length = value.length() >= 0 ? value.length() : value.bytes().length;
                FakeEngine.setOutputLength(Fn.GET_TASK_INFO, length);
                expected = rc == OK ? "{\"" + key + "\":\"" + jsonEscape(value.expected()) + "\"}" : null;
            } else {
                key = "traffic";
                long origin = 0, p2p = 0, p2s = 0, dcdn = 0;
                if (sometimes(80)) {
                    origin = rnd.nextLong();
                    p2p = rnd.nextLong();
                    p2s = rnd.nextInt(3) == 0 ? -1 : rnd.nextLong();
                    dcdn = rnd.nextInt(3) == 0 ? 0 : rnd.nextLong();
                    FakeEngine.setOutputTraffic(origin, p2p, p2s, dcdn);
                }
                expected = "{\"dcdn_size\":" + Long.toUnsignedString(dcdn) + ",\"origin_size\":"
                        + Long.toUnsignedString(origin) + ",\"p2p_size\":" + Long.toUnsignedString(p2p)
                        + ",\"p2s_size\":" + Long.toUnsignedString(p2s) + "}";
            }
            String call = "getTaskInfo";
            expectCode(TrovDownloadAPI.getTaskInfo(id, key, stringHolder), rc, call);
            expect(FakeEngine.lastTaskId(Fn.GET_TASK_INFO) == id, call, "another task id");
            expect(Arrays.equals(FakeEngine.lastString(Fn.GET_TASK_INFO, 0), utf8(key)), call, "another key");
            expectEngineInt(Fn.GET_TASK_INFO, key.equals("traffic") ? 32 : 4096, call, "the area size");
            if (expected == null) {
                expect(stringHolder.value == before, call, "holder written although the engine failed");
            } else {
                expectText(stringHolder.value, expected, call);
            }
        }

        void setter(int which) {
            int value = switch (rnd.nextInt(4)) {
                case 0 -> 0;
                case 1 -> 1;
                case 2 -> rnd.nextBoolean() ? Integer.MIN_VALUE : Integer.MAX_VALUE;
                default -> rnd.nextInt();
            };
            int rc = result();
            Fn fn;
            int got;
            switch (which) {
                case 0 -> {
                    fn = Fn.SET_CONCURRENT_TASK_COUNT;
                    FakeEngine.setResult(fn, rc);
                    got = TrovDownloadAPI.setConcurrentTaskCount(value);
                }
                case 1 -> {
                    fn = Fn.SET_DOWNLOAD_SPEED_LIMIT;
                    FakeEngine.setResult(fn, rc);
                    got = TrovDownloadAPI.setDownloadSpeedLimit(value);
                }
                case 2 -> {
                    fn = Fn.SET_UPLOAD_SPEED_LIMIT;
                    FakeEngine.setResult(fn, rc);
                    got = TrovDownloadAPI.setUploadSpeedLimit(value);
                }
                case 3 -> {
                    fn = Fn.SET_UPLOAD_SWITCH;
                    FakeEngine.setResult(fn, rc);
                    got = TrovDownloadAPI.setUploadSwitch(value);
                }
                default -> {
                    fn = Fn.SET_DYNAMIC_LINK_ACCELERATION;
                    FakeEngine.setResult(fn, rc);
                    boolean on = (value & 1) != 0;
                    got = TrovDownloadAPI.setDynamicLinkAcceleration(on);
                    value = on ? 1 : 0;
                }
            }
            expectCode(got, rc, fn.name());
            expectEngineInt(fn, value, fn.name(), "the value");
        }

        /**
         * Objects of classes that lack a field the bridge looks up: the call gives back what it took and
         * returns, and the JVM throws its NoSuchFieldError in the caller.
         */
        void wrongClass() {
            int which = rnd.nextInt(5);
            Fn[] fns = {Fn.INIT, Fn.VERSION, Fn.GET_TASK_INFO, Fn.GET_TASK_STATE, Fn.CREATE_P2SP_TASK};
            String[] calls = {
                "init(an Object)", "version(a holder with a long value)", "getTaskInfo(traffic, an Object)",
                "getTaskState(an IntHolder)", "createP2spTask(param, a StringHolder)",
            };
            try {
                switch (which) {
                    case 0 -> UntypedApi.init(new Object());
                    case 1 -> UntypedApi.version(longHolder);
                    case 2 -> UntypedApi.getTaskInfo(rnd.nextLong(), "traffic", new Object());
                    case 3 -> UntypedApi.getTaskState(rnd.nextLong(), intHolder);
                    default -> {
                        taskParam.savePath = taskParam.saveName = taskParam.url = "x";
                        UntypedApi.createP2spTask(taskParam, stringHolder);
                    }
                }
                fail(calls[which] + ": no NoSuchFieldError");
                return;
            } catch (NoSuchFieldError expectedError) {
                expectedThrows++;
            }
            // Only init gives up before its engine call: the others fail on the object they write.
            expectCalls(fns[which], which == 0 ? 0 : 1, calls[which]);
        }
    }

    // --- expected values -------------------------------------------------------------------------------

    /** The JSON escaping of the stored texts: quotation mark, backslash, short forms, \\u00xx below 0x20. */
    static String jsonEscape(String s) {
        StringBuilder b = new StringBuilder(s.length() + 16);
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            switch (c) {
                case '"' -> b.append("\\\"");
                case '\\' -> b.append("\\\\");
                case '\b' -> b.append("\\b");
                case '\f' -> b.append("\\f");
                case '\n' -> b.append("\\n");
                case '\r' -> b.append("\\r");
                case '\t' -> b.append("\\t");
                default -> {
                    if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
                    else b.append(c);
                }
            }
        }
        return b.toString();
    }

    /** The JVM's modified UTF-8 of a String, as GetStringUTFChars hands it out. */
    static byte[] modifiedUtf8(String s) {
        try {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            new DataOutputStream(out).writeUTF(s);
            byte[] withLength = out.toByteArray();
            return Arrays.copyOfRange(withLength, 2, withLength.length);
        } catch (IOException e) {
            throw new IllegalStateException(e);
        }
    }

    /** Resident memory in KiB, as the system tells it (ProcessFacts: VmRSS, ps's RSS, the working set). */
    static long residentKib() {
        try {
            return ProcessFacts.residentKib();
        } catch (IOException e) {
            throw new IllegalStateException(e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new IllegalStateException(e);
        }
    }

    static String describe(String s) {
        if (s == null) return "null";
        String shown = s.length() > 40 ? s.substring(0, 40) + "...(" + s.length() + " chars)" : s;
        StringBuilder b = new StringBuilder("\"");
        shown.chars().forEach(c -> b.append(c < 0x20 || c > 0x7E ? String.format("\\u%04x", c)
                                                               : String.valueOf((char) c)));
        return b.append('"').toString();
    }

    private static EngineText text(byte[] bytes, String expected) {
        return new EngineText(bytes, -1, Objects.requireNonNull(expected));
    }

    static byte[] utf8(String s) {
        return s.getBytes(StandardCharsets.UTF_8);
    }

    /** Bytes from strings (their UTF-8) and ints (one byte each), in order. */
    static byte[] bytes(Object... parts) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        for (Object p : parts) {
            if (p instanceof String s) out.writeBytes(utf8(s));
            else out.write((Integer) p);
        }
        return out.toByteArray();
    }

    static byte[] concat(byte[] a, byte[] b) {
        byte[] out = Arrays.copyOf(a, a.length + b.length);
        System.arraycopy(b, 0, out, a.length, b.length);
        return out;
    }
}
