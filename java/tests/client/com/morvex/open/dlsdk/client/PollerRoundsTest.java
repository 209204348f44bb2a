// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import static org.junit.jupiter.api.Assertions.assertEquals;

import com.morvex.open.dlsdk.testing.FakeEngine;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicBoolean;
import org.junit.jupiter.api.Test;

/**
 * What the poller asks the engine in a round, counted by the stand-in engine's script. The behaviours of
 * watching, over this engine and over the test kit's, are the contract's (WatchContract).
 */
class PollerRoundsTest extends SimulatedEngineFixture {
    @Test
    void eachRoundReadsTheFinishedListOnceAndEachWatchedTaskOnce() throws Exception {
        // Three tasks, five watches. The first watch's listener runs on the poller's thread: once every
        // watch is there, it puts that thread into scripted mode, whose records count the poller's own
        // calls, and scripts a new state for every round, so that it is called once a round, while the
        // first task is read, to count.
        Task[] tasks = {startedTask("r0.bin"), startedTask("r1.bin"), startedTask("r2.bin")};
        List<int[]> counts = Collections.synchronizedList(new ArrayList<>());
        AtomicBoolean ready = new AtomicBoolean();
        CountDownLatch counted = new CountDownLatch(1);
        TaskListener probe = (t, s) -> {
            if (!ready.get() || counted.getCount() == 0) return;
            if (counts.isEmpty()) {
                FakeEngine.begin();
                FakeEngine.setOutputLength(FakeEngine.Fn.GET_FINISHED_TASKS, 0);
            }
            counts.add(new int[] {FakeEngine.callCount(FakeEngine.Fn.GET_FINISHED_TASKS),
                                  FakeEngine.callCount(FakeEngine.Fn.GET_TASK_STATE)});
            FakeEngine.setOutputState(0, 100, counts.size(), (byte) 1, 0, 0);  // a new state next round
            if (counts.size() == 6) {
                FakeEngine.end();
                counted.countDown();
            }
        };
        List<TaskWatch> watches = new ArrayList<>();
        watches.add(tasks[0].watch(probe));
        for (Task task : new Task[] {tasks[0], tasks[1], tasks[1], tasks[2]}) watches.add(task.watch(null));
        ready.set(true);
        FakeEngine.simAdvanceMillis(100);  // a new state for the probe
        counted.await();
        for (TaskWatch watch : watches) watch.cancel();

        // From one count to the next, one whole round (the first may have begun before the last watch).
        for (int j = 2; j < counts.size(); j++) {
            assertEquals(1, counts.get(j)[0] - counts.get(j - 1)[0], "finished lists in round " + j);
            assertEquals(3, counts.get(j)[1] - counts.get(j - 1)[1], "task states in round " + j);
        }
    }
}
