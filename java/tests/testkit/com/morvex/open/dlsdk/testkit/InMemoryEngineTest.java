// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.testkit;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.morvex.open.dlsdk.client.Engine;
import com.morvex.open.dlsdk.client.EngineException;
import com.morvex.open.dlsdk.client.Task;
import com.morvex.open.dlsdk.client.TaskFailedException;
import com.morvex.open.dlsdk.client.TaskStatus;
import com.morvex.open.dlsdk.client.TaskWatch;
import java.time.Duration;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeoutException;
import java.util.concurrent.atomic.AtomicReference;
import java.util.stream.Collectors;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * What the test kit adds to the engine's behaviour, which the contract holds to the stand-in engine's:
 * its clock, its scripting and its log.
 */
class InMemoryEngineTest {
    static final String URL = "https://example.com/f.bin";
    static final int FAILED = 4;

    InMemoryEngine fake;
    Engine engine;

    @BeforeEach
    void open() {
        fake = new InMemoryEngine();
        engine = fake.open();
    }

    @AfterEach
    void close() {
        engine.close();
    }

    // --- The clock --------------------------------------------------------------------------------------

    @Test
    void advancingRunsEveryRoundDueOnTheCallingThreadEachAtItsTime() {
        Task task = engine.createTask("/data", "f.bin", URL);
        task.start();
        List<Duration> heard = new ArrayList<>();
        List<Thread> threads = new ArrayList<>();
        TaskWatch watch = task.watch((t, s) -> {
            heard.add(fake.now());
            threads.add(Thread.currentThread());
        });
        fake.advance(Duration.ofMillis(1000));

        // A state a round at 0, 200, ..., 1000 ms: the download runs all along.
        assertEquals(Arrays.asList(0L, 200L, 400L, 600L, 800L, 1000L),
                     heard.stream().map(Duration::toMillis).collect(Collectors.toList()));
        assertTrue(threads.stream().allMatch(t -> t == Thread.currentThread()));
        assertEquals(Duration.ofSeconds(1), fake.now());
        assertFalse(watch.completion().isDone());
        fake.advance(Duration.ofMinutes(1));
        assertTrue(watch.completion().isDone(), "completed before advance returned");
        assertEquals(FINISHED_STATE, watch.completion().join().stateCode());
    }

    static final int FINISHED_STATE = 3;

    @Test
    void awaitMovesTheClockUntilTheWatchEndsOrItsTimeIsUp() throws Exception {
        engine.setDownloadSpeedLimit(64);  // KiB/s: a download of 8 to 17 minutes
        Task task = engine.createTask("/data", "f.bin", URL);
        task.start();
        TaskWatch watch = task.watch(null);
        assertThrows(TimeoutException.class, () -> watch.await(Duration.ofMinutes(2)));
        assertEquals(Duration.ofMinutes(2), fake.now());
        assertFalse(watch.completion().isDone(), "a time-out leaves the watch open");

        TaskStatus done = watch.await(Duration.ofHours(1));
        assertEquals(done.totalSize(), done.downloadedSize());
        long minutes = fake.now().toMinutes();
        assertTrue(minutes >= 8 && minutes <= 17, "finished after " + fake.now());
        assertEquals(done.totalSize() / (64 * 1024), fake.now().getSeconds(), 1.0, "bounded by the limit");
    }

    @Test
    void theClockIsNotMovedFromARoundNorBack() {
        Task task = engine.createTask("/data", "f.bin", URL);
        AtomicReference<Throwable> refused = new AtomicReference<>();
        TaskWatch watch = task.watch((t, s) -> {
            try {
                fake.advance(Duration.ofSeconds(1));
            } catch (IllegalStateException e) {
                refused.set(e);
            }
        });
        fake.advance(Duration.ZERO);
        assertTrue(refused.get() instanceof IllegalStateException);
        watch.cancel();
        assertThrows(IllegalArgumentException.class, () -> fake.advance(Duration.ofMillis(-1)));
    }

    // --- Scripted codes -----------------------------------------------------------------------------------

    @Test
    void aCodeFromTheNextCallOrEveryCallOfOneTaskOrAny() {
        Task a = engine.createTask("/data", "a", URL);
        Task b = engine.createTask("/data", "b", URL);
        fake.failNext(Call.START_TASK, b.id(), 11).failEvery(Call.STOP_TASK, a.id(), 12)
                .failNext(Call.GET_TASK_STATE, 13);

        a.start();  // another task's script
        assertEquals(11, assertThrows(EngineException.class, b::start).code());
        b.start();  // used up
        for (int i = 0; i < 3; i++) assertEquals(12, assertThrows(EngineException.class, a::stop).code());
        b.stop();
        assertEquals(13, assertThrows(EngineException.class, b::status).code());
        assertEquals(Arrays.asList(1, 2), Arrays.asList(a.status().stateCode(), b.status().stateCode()));
        fake.clearFailures();
        a.stop();
    }

    @Test
    void aScriptedCodeLeavesTheEngineAsItWas() {
        fake.failNext(Call.CREATE_P2SP_TASK, 8);
        assertEquals(8, assertThrows(EngineException.class, () -> engine.createTask("/d", "n", URL)).code());
        assertTrue(engine.unfinishedTasks().isEmpty());
    }

    @Test
    void aRefusedLogin() {
        fake.refuseLogin(401);
        EngineException e = assertThrows(EngineException.class, () -> engine.login("user:secret"));
        assertEquals(Arrays.asList(401, "login"), Arrays.asList(e.code(), e.call()));
        fake.clearFailures();
        assertEquals("welcome user:secret", engine.login("user:secret"));
    }

    // --- Scripted tasks -----------------------------------------------------------------------------------

    @Test
    void aTaskFailsAfterItsBytesAndAStartTriesAgain() throws Exception {
        fake.failTask(URL, 102, 1 << 20, 1);
        Task task = engine.createTask("/data", "f.bin", URL);
        task.start();
        TaskWatch watch = task.watch(null, null, s -> s.stateCode() == FAILED);
        TaskFailedException e = assertThrows(TaskFailedException.class, () -> watch.await(Duration.ofMinutes(1)));
        assertEquals(Arrays.asList(FAILED, 102, 1L << 20), Arrays.asList(e.status().stateCode(),
                     e.status().taskErrCode(), e.status().downloadedSize()));
        assertEquals(Arrays.asList(task), engine.unfinishedTasks());

        task.start();  // the one failing attempt is over: this one finishes, from where the last stopped
        TaskStatus done = task.watch(null).await(Duration.ofMinutes(1));
        assertEquals(done.totalSize(), done.downloadedSize());
        assertEquals(0, done.taskErrCode());
    }

    @Test
    void aTaskStallsAtSpeedZeroUntilStopped() {
        fake.stallTask(URL, 3 << 20);
        Task stalled = engine.createTask("/data", "s.bin", URL);
        Task other = engine.createTask("/data", "o.bin", "https://example.com/o.bin");
        stalled.start();
        other.start();
        fake.advance(Duration.ofHours(1));
        assertEquals(TaskStatus.of(0, 1, stalled.status().totalSize(), 3 << 20, 0, 0), stalled.status());
        assertEquals(FINISHED_STATE, other.status().stateCode(), "the stalled task took no bandwidth");
        stalled.stop();
        assertEquals(2, stalled.status().stateCode());
    }

    @Test
    void aTaskFinishesAtOnce() {
        fake.finishTaskAtOnce(URL);
        Task task = engine.createTask("/data", "f.bin", URL);
        task.start();
        TaskStatus now = task.status();
        assertEquals(TaskStatus.of(0, FINISHED_STATE, now.totalSize(), now.totalSize(), 0, 0), now);
        assertEquals(Arrays.asList(task), engine.finishedTasks());
    }

    @Test
    void tasksAppearBetweenAListsCountAndItsFill() {
        for (int i = 0; i < 20; i++) engine.createTask("/data", "n" + i, URL);
        fake.tasksAppearWhileListed(40, 2);
        fake.clearCalls();

        // 20 do not fit the first array of 16, nor 60 the second of 30, nor 100 the third: a fourth call.
        List<Task> listed = engine.unfinishedTasks();
        assertEquals(100, listed.size());
        assertEquals(100, listed.stream().distinct().count());
        assertEquals(4, fake.calls(Call.GET_UNFINISHED_TASK).size(), fake.calls().toString());
    }

    // --- The log, the version, the values a test makes ------------------------------------------------------

    @Test
    void theLogHoldsEveryCallWithItsTaskArgumentResultAndTime() {
        Task task = engine.createTask("/data", "f.bin", URL);
        fake.advance(Duration.ofSeconds(3));
        assertThrows(EngineException.class, () -> engine.setDownloadSpeedLimit(-1));
        task.traffic();
        List<String> log = fake.calls().stream().map(RecordedCall::toString).collect(Collectors.toList());
        assertEquals(Arrays.asList(
                "init() returned 0 at PT0S",
                "createP2spTask(task " + task.id() + ", " + URL + ") returned 0 at PT0S",
                "setDownloadSpeedLimit(-1) returned 6 at PT3S",
                "getTaskInfo(task " + task.id() + ", traffic) returned 0 at PT3S"), log);
    }

    @Test
    void itsVersionTextSaysWhatItIs() {
        assertTrue(engine.engineVersion().startsWith("jni_pelorn-testkit "), engine.engineVersion());
        assertTrue(engine.engineVersion().contains("not the engine"), engine.engineVersion());
        assertEquals(fake.versionText(), engine.engineVersion());
    }

    @Test
    void valuesAndExceptionsATestMakes() {
        assertEquals("TaskStatus[state 1, 5 of 10 bytes, speed 2, error 3, token error 4]",
                     TaskStatus.of(2, 1, 10, 5, 3, 4).toString());
        assertThrows(IllegalArgumentException.class, () -> TaskStatus.of(0, 256, 0, 0, 0, 0));
        assertEquals("startTask() returned 4", new EngineException(4, "startTask").getMessage());
        assertSame(com.morvex.open.dlsdk.client.InvalidArgumentException.class,
                   EngineException.of(9112, "getTaskInfo").getClass());
        assertThrows(IllegalArgumentException.class, () -> EngineException.of(0, "startTask"));
    }

    @Test
    void twoEnginesOpenAtOnceAndOneHandleAtATimeEach() {
        InMemoryEngine second = new InMemoryEngine();
        try (Engine other = second.open()) {
            assertTrue(other.isOpen() && engine.isOpen());
            assertThrows(IllegalStateException.class, second::open);
            other.createTask("/data", "x", URL);
            assertTrue(engine.unfinishedTasks().isEmpty());
        }
    }
}
