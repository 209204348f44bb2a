// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.testing.FakeEngine;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;

/**
 * Every test runs against the simulated engine, opened through the layer with a short poll interval, its
 * clock moved by hand (FakeEngine.simAdvanceMillis): the test decides when downloads advance. The engine
 * is closed afterwards and the clock runs by itself again.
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
