// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.contract;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.morvex.open.dlsdk.client.Task;
import com.morvex.open.dlsdk.client.TaskFailedException;
import com.morvex.open.dlsdk.client.TaskStatus;
import com.morvex.open.dlsdk.client.TaskWatch;
import java.time.Duration;
import java.util.Arrays;
import org.junit.jupiter.api.Test;

/** Task states and progress: waiting for a slot, running within the speed limit, stopped, finished, failed. */
class StatesContract extends ContractFixture {
    static final int WAITING = 0;
    static final int RUNNING = 1;
    static final int STOPPED = 2;
    static final int FINISHED = 3;
    static final int FAILED = 4;

    @Test
    void progressIsBoundedByTheSpeedLimitAndShared() {
        engine.setDownloadSpeedLimit(1024);  // KiB/s
        Task first = startedTask("l1.bin");
        ENGINE.advance(1000);
        assertEquals(TaskStatus.of(1 << 20, RUNNING, first.status().totalSize(), 1 << 20, 0, 0), first.status());

        Task second = startedTask("l2.bin");
        ENGINE.advance(2000);
        assertEquals(2 << 20, first.status().downloadedSize(), "half the limit each for two seconds");
        assertEquals(1 << 20, second.status().downloadedSize());
        assertEquals(512 << 10, second.status().speed());
    }

    @Test
    void tasksBeyondTheConcurrentCountWaitForASlot() {
        engine.setConcurrentTaskCount(1);
        Task first = startedTask("c1.bin");
        Task second = startedTask("c2.bin");
        assertEquals(Arrays.asList(RUNNING, WAITING), Arrays.asList(first.status().stateCode(), second.status().stateCode()));
        first.stop();
        assertEquals(Arrays.asList(STOPPED, RUNNING), Arrays.asList(first.status().stateCode(), second.status().stateCode()));
        ENGINE.advance(10_000);
        assertEquals(FINISHED, second.status().stateCode());
        assertEquals(Arrays.asList(second), engine.finishedTasks());
        assertEquals(Arrays.asList(first), engine.unfinishedTasks());
    }

    @Test
    void aTaskOfAnotherSchemeFailsAndItsWatchSaysSo() throws Exception {
        Task task = engine.createTask("/data", "g.bin", "gopher://example.com/g.bin");
        assertEquals(STOPPED, task.status().stateCode());
        task.start();
        TaskStatus failed = task.status();
        assertEquals(Arrays.asList(FAILED, 101, 0L), Arrays.asList(failed.stateCode(), failed.taskErrCode(), failed.downloadedSize()));
        assertEquals(Arrays.asList(task), engine.unfinishedTasks(), "a failed task is unfinished");

        TaskWatch watch = task.watch(null, null, s -> s.stateCode() == FAILED);
        drive(100, watch.completion()::isDone);
        TaskFailedException e = assertThrows(TaskFailedException.class, () -> watch.await(Duration.ofMinutes(1)));
        assertEquals(failed, e.status());
    }

    @Test
    void stateCodesFollowTheTaskFromCreationToTheEnd() {
        Task task = engine.createTask("/data", "s.bin", "https://example.com/s.bin");
        assertEquals(TaskStatus.of(0, STOPPED, task.status().totalSize(), 0, 0, 0), task.status());
        task.start();
        assertEquals(RUNNING, task.status().stateCode());
        task.start();  // started again: nothing changes
        ENGINE.advance(60_000);
        TaskStatus done = task.status();
        assertEquals(TaskStatus.of(0, FINISHED, done.totalSize(), done.totalSize(), 0, 0), done);
        task.stop();
        assertEquals(done, task.status(), "a finished task stays finished");
        task.delete(true);
        assertTrue(engine.finishedTasks().isEmpty());
    }
}
