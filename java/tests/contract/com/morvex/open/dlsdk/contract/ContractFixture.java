// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.contract;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.fail;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.client.Engine;
import com.morvex.open.dlsdk.client.Task;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.function.BooleanSupplier;
import java.util.function.IntSupplier;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;

/**
 * Every case runs over the engine the run chose ({@link EngineUnderTest}), opened through the layer with
 * a short poll interval ({@link EngineUnderTest#pollInterval()}), its clock moved by the case: the case decides when downloads advance. The handle
 * is closed afterwards, and no poller thread is left.
 */
abstract class ContractFixture {
    static final String POLLER = "jni_pelorn poller";
    static final EngineUnderTest ENGINE = EngineUnderTest.chosen();
    static final Duration POLL = ENGINE.pollInterval();

    static final InitParam INIT = new InitParam("com.example.test", "1.0", "/nonexistent/pelorn.cfg", 0);

    Engine engine;

    @BeforeEach
    void openEngine() {
        ENGINE.reset();
        engine = ENGINE.open(INIT, POLL);
    }

    @AfterEach
    void closeEngine() throws InterruptedException {
        try {
            engine.close();
        } finally {
            ENGINE.closed();
        }
        assertPollersEnd();
    }

    /** Opens the handle again, over the same engine. */
    void reopen(Duration pollInterval) {
        engine = ENGINE.open(INIT, pollInterval);
    }

    /** A started download (32 to 64 MiB, from its URL). */
    Task startedTask(String name) {
        Task task = engine.createTask("/data", name, "https://example.com/" + name);
        task.start();
        return task;
    }

    /** Moves the engine's clock by {@code stepMs} until {@code done}; fails after steps no passing case nears. */
    static void drive(long stepMs, BooleanSupplier done) {
        for (int step = 0; step < 20_000; step++) {
            if (done.getAsBoolean()) return;
            ENGINE.advance(stepMs);
            ENGINE.settle();
        }
        fail("not done after 20000 steps");
    }

    /**
     * Moves the engine's clock by {@code stepMs} until {@code done}, each step once the listener has
     * reported the one before ({@code reported} grew): every step shows.
     */
    static void driveInStep(long stepMs, IntSupplier reported, BooleanSupplier done) {
        for (int step = 0; step < 20_000 && !done.getAsBoolean(); step++) {
            int before = reported.getAsInt();
            ENGINE.advance(stepMs);
            for (int wait = 0; reported.getAsInt() == before && !done.getAsBoolean(); wait++) {
                if (wait == 60_000) fail("nothing reported a minute after a step");
                pause(1);
            }
        }
        if (!done.getAsBoolean()) fail("not done after 20000 steps");
    }

    /** Moves the engine's clock {@code steps} times by {@code stepMs}, with poller rounds after each. */
    static void advance(int steps, long stepMs) {
        for (int step = 0; step < steps; step++) {
            ENGINE.advance(stepMs);
            for (int i = 0; i < 15; i++) ENGINE.settle();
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
