// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.contract;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.morvex.open.dlsdk.client.EngineException;
import com.morvex.open.dlsdk.client.Task;
import com.morvex.open.dlsdk.client.TaskFailedException;
import com.morvex.open.dlsdk.client.TaskListener;
import com.morvex.open.dlsdk.client.TaskStatus;
import com.morvex.open.dlsdk.client.TaskWatch;
import java.time.Duration;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.concurrent.CancellationException;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CompletionException;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.EnumSource;

/** Watching tasks from the poller: states, completion, coalescing, failures, the end. */
class WatchContract extends ContractFixture {
    static final Duration LONG = Duration.ofMinutes(1);

    private final ExecutorService executor = Executors.newFixedThreadPool(4);

    @AfterEach
    void stopExecutor() {
        executor.shutdownNow();
    }

    static void assertWhole(TaskStatus done) {
        assertTrue(done.totalSize() > 0 && done.downloadedSize() == done.totalSize(), "not whole: " + done);
    }

    // --- Following downloads to the end --------------------------------------------------------------

    @Test
    void aDownloadIsFollowedToTheEndThroughItsListener() throws Exception {
        Task task = startedTask("a.bin");
        Recorder recorder = new Recorder();
        AtomicInteger completions = new AtomicInteger();
        TaskWatch watch = task.watch(recorder);
        watch.completion().whenComplete((status, failure) -> completions.incrementAndGet());
        driveInStep(100, () -> recorder.seen().size(), watch.completion()::isDone);

        TaskStatus done = watch.await(LONG);
        assertWhole(done);
        assertTrue(recorder.seen().size() >= 3, "states along the way: " + recorder.seen());
        recorder.assertProgressEndingWith(done);
        assertEquals(done, task.status());
        assertTrue(engine.finishedTasks().contains(task));
        advance(10, 100);  // further rounds would find the task finished again
        assertEquals(1, completions.get());
        assertPollersEnd();  // nothing is watched any more: the poller ends with the handle open
    }

    @Test
    void aHundredTasksAreWatchedAtOnce() throws Exception {
        engine.setConcurrentTaskCount(64);
        List<Recorder> recorders = new ArrayList<>();
        List<TaskWatch> watches = new ArrayList<>();
        Set<Task> tasks = new HashSet<>();
        for (int i = 0; i < 100; i++) {
            Task task = startedTask("t" + i + ".bin");
            Recorder recorder = new Recorder();
            recorders.add(recorder);
            tasks.add(task);
            watches.add(task.watch(recorder, i % 2 == 0 ? executor : null));
        }
        drive(250, () -> watches.stream().allMatch(w -> w.completion().isDone()));

        for (int i = 0; i < 100; i++) {
            TaskStatus done = watches.get(i).await(LONG);
            assertWhole(done);
            recorders.get(i).assertProgressEndingWith(done);
        }
        assertEquals(tasks, new HashSet<>(engine.finishedTasks()));
    }

    @Test
    void aListenerNobodyElseHoldsHearsTheEnd() {
        AtomicReference<TaskStatus> last = new AtomicReference<>();
        CompletableFuture<TaskStatus> done = startedTask("g.bin").watch((t, s) -> last.set(s)).completion();
        drive(100, () -> {
            System.gc();
            return done.isDone();
        });
        assertEquals(done.join(), last.get());
    }

    @Test
    void aSlowListenerGetsTheLatestStateAndNothingPilesUp() throws Exception {
        Task task = startedTask("s.bin");
        CountDownLatch firstCall = new CountDownLatch(1);
        CountDownLatch release = new CountDownLatch(1);
        List<TaskStatus> seen = Collections.synchronizedList(new ArrayList<>());
        TaskWatch slow = task.watch((t, s) -> {
            seen.add(s);
            firstCall.countDown();
            try {
                release.await();
            } catch (InterruptedException e) {
                throw new AssertionError(e);
            }
        }, executor);
        // Watches of one task are read in the order they began, in the same round: once the second ends,
        // the first has been handed the finished state too.
        TaskWatch quiet = task.watch(null);
        ENGINE.advance(0);  // the first round
        firstCall.await();
        drive(100, quiet.completion()::isDone);  // every state of the download while the listener waits
        release.countDown();

        TaskStatus done = slow.await(LONG);
        assertEquals(quiet.await(LONG), done);
        assertEquals(2, seen.size(), "the first state, then the latest: " + seen);
        assertEquals(done, seen.get(1));
    }

    // --- Ending a watch otherwise ----------------------------------------------------------------------

    @Test
    void aTaskDeletedWhileWatchedEndsItsWatchWithTheEnginesCode() {
        Task task = startedTask("d.bin");
        Recorder recorder = new Recorder();
        TaskWatch watch = task.watch(recorder);
        drive(100, () -> recorder.last() != null);
        task.delete(false);
        int code = assertThrows(EngineException.class, task::status).code();  // what the engine says now
        drive(100, watch.completion()::isDone);

        EngineException e = assertThrows(EngineException.class, () -> watch.await(LONG));
        assertEquals(code, e.code());
        assertEquals("getTaskState", e.call());
        assertTrue(e.getMessage().contains("task " + task.id()), e.getMessage());
    }

    @Test
    void aPredicateDeclaresATaskFailedAndTheTaskGoesOn() throws Exception {
        Task task = startedTask("f.bin");
        Recorder recorder = new Recorder();
        TaskWatch watch = task.watch(recorder, null, s -> s.downloadedSize() > 0);
        drive(100, watch.completion()::isDone);

        TaskFailedException e = assertThrows(TaskFailedException.class, () -> watch.await(LONG));
        assertEquals(task, e.task());
        assertTrue(e.status().downloadedSize() > 0);
        recorder.assertProgressEndingWith(e.status());
        TaskWatch after = task.watch(null);  // the layer did not stop it
        drive(100, after.completion()::isDone);
        assertWhole(after.await(LONG));
    }

    @Test
    void cancellingEndsTheWatchAndLeavesTheTask() throws Exception {
        Task task = startedTask("c.bin");
        Recorder recorder = new Recorder();
        TaskWatch watch = task.watch(recorder);
        drive(100, () -> recorder.last() != null);
        watch.cancel();
        int seen = recorder.seen().size();

        assertTrue(watch.completion().isCancelled());
        assertThrows(CancellationException.class, () -> watch.await(LONG));
        TaskWatch after = task.watch(null);
        drive(100, after.completion()::isDone);
        assertWhole(after.await(LONG));
        assertTrue(recorder.seen().size() <= seen + 1, "states after the cancel: " + recorder.seen());
    }

    /** Where a throwable comes from, and the throwable. */
    enum Thrower {
        LISTENER_ON_THE_POLLER(new AssertionError("from a listener on the poller's thread")),
        LISTENER_ON_AN_EXECUTOR(new IllegalArgumentException("from a listener on an executor")),
        PREDICATE(new StackOverflowError("from a predicate"));

        final Throwable thrown;

        Thrower(Throwable thrown) {
            this.thrown = thrown;
        }
    }

    @ParameterizedTest(name = "{0}")
    @EnumSource(Thrower.class)
    void whatAListenerOrPredicateThrowsEndsItsWatchAlone(Thrower thrower) throws Exception {
        Task doomed = startedTask("x.bin");
        Task other = startedTask("y.bin");
        TaskListener throwing = (t, s) -> sneakyThrow(thrower.thrown);
        TaskWatch bad;
        switch (thrower) {
            case LISTENER_ON_THE_POLLER: bad = doomed.watch(throwing); break;
            case LISTENER_ON_AN_EXECUTOR: bad = doomed.watch(throwing, executor); break;
            default: bad = doomed.watch(null, null, s -> sneakyThrow(thrower.thrown));
        }
        Recorder recorder = new Recorder();
        TaskWatch good = other.watch(recorder);
        drive(100, () -> bad.completion().isDone() && good.completion().isDone());

        CompletionException e = assertThrows(CompletionException.class, () -> bad.await(LONG));
        assertSame(thrower.thrown, e.getCause());
        recorder.assertProgressEndingWith(good.await(LONG));
        assertWhole(good.await(LONG));
    }

    @SuppressWarnings("unchecked")
    static <T extends Throwable> boolean sneakyThrow(Throwable t) throws T {
        throw (T) t;
    }

    // --- Closing the engine handle ---------------------------------------------------------------------

    @Test
    void closingEndsEveryOpenWatchAndThePoller() {
        List<TaskWatch> watches = new ArrayList<>();
        List<Recorder> recorders = new ArrayList<>();
        for (int i = 0; i < 3; i++) {
            Recorder recorder = new Recorder();
            recorders.add(recorder);
            watches.add(startedTask("w" + i + ".bin").watch(recorder, i == 1 ? executor : null));
        }
        watches.add(startedTask("w3.bin").watch(null));
        drive(100, () -> recorders.stream().allMatch(r -> r.last() != null));
        Task task = watches.get(0).task();
        engine.close();

        assertFalse(engine.isOpen());
        assertEquals(Collections.emptyList(), pollerThreads());
        for (TaskWatch watch : watches) {
            assertThrows(IllegalStateException.class, () -> watch.await(LONG));
        }
        assertThrows(IllegalStateException.class, task::status);
        assertThrows(IllegalStateException.class, () -> task.watch(null));
        engine.close();  // again: nothing happens
    }

    /** Where a watch's own code closes the handle. */
    enum Closer { LISTENER_ON_THE_POLLER, LISTENER_ON_AN_EXECUTOR, STAGE_OF_A_COMPLETION }

    @ParameterizedTest(name = "{0}")
    @EnumSource(Closer.class)
    void closingFromInsideAWatch(Closer where) throws Exception {
        TaskWatch otherWatch = engine.createTask("/data", "o.bin", "https://example.com/o.bin").watch(null);
        AtomicReference<Throwable> closeFailure = new AtomicReference<>();
        CountDownLatch closed = new CountDownLatch(1);
        Runnable close = () -> {
            try {
                engine.close();
            } catch (Throwable e) {
                closeFailure.set(e);
            }
            closed.countDown();
        };
        Task task = startedTask("l.bin");
        TaskWatch watch;
        if (where == Closer.STAGE_OF_A_COMPLETION) {
            watch = task.watch(null);
            watch.completion().thenRun(close);
            drive(100, () -> closed.getCount() == 0);
        } else {
            watch = task.watch((t, s) -> close.run(), where == Closer.LISTENER_ON_AN_EXECUTOR ? executor : null);
            drive(100, () -> closed.getCount() == 0);
        }
        closed.await();

        assertNull(closeFailure.get());
        assertFalse(engine.isOpen());
        if (where != Closer.STAGE_OF_A_COMPLETION) assertThrows(IllegalStateException.class, () -> watch.await(LONG));
        assertThrows(IllegalStateException.class, () -> otherWatch.await(LONG));
        assertPollersEnd();
        reopen(POLL);  // uninit ran
    }

    @Test
    void aCloseNeverMeetsAPollInsideTheEngine() throws Exception {
        // A poll after uninit would end its watch with the engine's code for a call while not
        // initialised, before the close ends it with IllegalStateException.
        engine.close();
        for (int cycle = 0; cycle < 30; cycle++) {
            reopen(Duration.ofMillis(1));
            List<TaskWatch> watches = new ArrayList<>();
            for (int i = 0; i < 20; i++) {
                Task task = engine.createTask("/data", "q" + i, "https://example.com/q" + i);  // never started
                watches.add(task.watch(i % 2 == 0 ? null : (t, s) -> { }, i % 4 == 1 ? executor : null));
            }
            pause(cycle % 5);
            engine.close();
            for (TaskWatch watch : watches) {
                assertThrows(IllegalStateException.class, () -> watch.await(LONG), "cycle " + cycle);
            }
        }
    }
}
