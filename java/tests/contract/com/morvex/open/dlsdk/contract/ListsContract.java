// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.contract;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.morvex.open.dlsdk.client.Task;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.Test;

/** The task lists, read whole while another thread creates tasks, and as downloads finish. */
class ListsContract extends ContractFixture {
    static final int TASKS = 3000;

    @Test
    void listsReadWhileTasksAreCreatedHoldEveryTaskCreatedBefore() throws Exception {
        long[] created = new long[TASKS];
        AtomicInteger count = new AtomicInteger();  // published after each id is written
        AtomicReference<Throwable> creatorFailure = new AtomicReference<>();
        Thread creator = new Thread(() -> {
            try {
                for (int i = 0; i < TASKS; i++) {
                    created[i] = engine.createTask("/data", "n" + i, "https://example.com/n" + i).id();
                    count.set(i + 1);
                }
            } catch (Throwable t) {
                creatorFailure.set(t);
            }
        }, "task creator");
        creator.start();

        do {
            int before = count.get();
            List<Task> listed = engine.unfinishedTasks();
            Set<Long> ids = new HashSet<>();
            for (Task task : listed) ids.add(task.id());
            assertEquals(listed.size(), ids.size(), "an id twice");
            for (int i = 0; i < before; i++) assertTrue(ids.contains(created[i]), "task " + created[i] + " missing");
            assertTrue(engine.finishedTasks().isEmpty());
        } while (creator.isAlive());
        creator.join();

        assertEquals(null, creatorFailure.get());
        Set<Long> all = new HashSet<>();
        for (long id : created) all.add(id);
        Set<Long> listed = new HashSet<>();
        for (Task task : engine.unfinishedTasks()) listed.add(task.id());
        assertEquals(all, listed);
    }
}
