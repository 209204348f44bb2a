// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.fail;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.testing.FakeEngine;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.function.BooleanSupplier;
import java.util.function.IntSupplier;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;

/**
 * Every test runs against the simulated engine, opened through the layer with a short poll interval, its
 * clock moved by hand: the test decides when downloads advance. The engine is closed afterwards and the
 * clock runs by itself again.
 */
abstract class SimulatedEngineFixture {
    static final Duration POLL = Duration.ofMillis(5);
    static final String POLLER = "jni_pelorn poller";

    Engine engine;

    @BeforeEach
    void openEngine() {
        FakeEngine.simManualClock(true);
        engine = Engine.open(new InitParam("com.example.test", "1.0", "/nonexistent/pelorn.cfg", 0), POLL);
    }

    @AfterEach
    void closeEngine() throws InterruptedException {
        try {
            engine.close();
        } finally {
            FakeEngine.simManualClock(false);
        }
        assertPollersEnd();
    }

    /** A started download of the simulation (32 to 64 MiB, from its URL). */
    Task startedTask(String name) {
        Task task = engine.createTask("/data", name, "https://example.com/" + name);
        task.start();
        return task;
    }

    /**
     * Moves the engine's clock by {@code stepMs} until {@code done}, pausing between steps so that the
     * poller makes its rounds. Fails after a number of steps no passing test comes near.
     */
    static void drive(long stepMs, BooleanSupplier done) {
        for (int step = 0; step < 20_000; step++) {
            if (done.getAsBoolean()) return;
            FakeEngine.simAdvanceMillis(stepMs);
            pause(1);
        }
        fail("not done after 20000 steps");
    }

    /**
     * Moves the engine's clock by {@code stepMs} until {@code done}, each step once the poller has
     * reported the one before ({@code reported} grew): every step shows.
     */
    static void driveInStep(long stepMs, IntSupplier reported, BooleanSupplier done) {
        for (int step = 0; step < 20_000 && !done.getAsBoolean(); step++) {
            int before = reported.getAsInt();
            FakeEngine.simAdvanceMillis(stepMs);
            for (int wait = 0; reported.getAsInt() == before && !done.getAsBoolean(); wait++) {
                if (wait == 60_000) fail("nothing reported a minute after a step");
                pause(1);
            }
        }
        if (!done.getAsBoolean()) fail("not done after 20000 steps");
    }

    /** Moves the engine's clock {@code steps} times by {@code stepMs}, with a few poller rounds after each. */
    static void advance(int steps, long stepMs) {
        for (int step = 0; step < steps; step++) {
            FakeEngine.simAdvanceMillis(stepMs);
            pause(3 * POLL.toMillis());
        }
    }

    static void pause(long ms) {
        try {
            Thread.sleep(ms);
        } catch (InterruptedException e) {
            throw new AssertionError(e);
        }
    }

    /** The poller threads alive now. */
    static List<Thread> pollerThreads() {
        List<Thread> threads = new ArrayList<>();
        for (Thread t : Thread.getAllStackTraces().keySet()) {
            if (t.getName().startsWith(POLLER) && t.isAlive()) threads.add(t);
        }
        return threads;
    }

    /** Waits for every poller thread to end, as one does once nothing is watched. */
    static void assertPollersEnd() throws InterruptedException {
        for (Thread t : pollerThreads()) {
            assertEquals(true, t.isDaemon(), t.getName() + " is a daemon thread");
            t.join(60_000);
            assertFalse(t.isAlive(), t.getName() + " still runs");
        }
    }
}
