// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.contract;

import com.morvex.open.dlsdk.client.Task;
import com.morvex.open.dlsdk.client.TaskListener;
import com.morvex.open.dlsdk.client.TaskStatus;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;

/** A listener that keeps every state it received, and whether two of its calls ever overlapped. */
final class Recorder implements TaskListener {
    private final List<TaskStatus> seen = new ArrayList<>();
    private boolean inside;
    private boolean overlapped;
    private boolean otherTask;
    private Task task;

    @Override
    public void onStatus(Task t, TaskStatus status) {
        synchronized (this) {
            if (inside) overlapped = true;
            inside = true;
            if (task != null && !task.equals(t)) otherTask = true;
            task = t;
            seen.add(status);
        }
        Thread.yield();  // a window for a second call to show up while this one runs
        synchronized (this) {
            inside = false;
        }
    }

    synchronized List<TaskStatus> seen() {
        return new ArrayList<>(seen);
    }

    synchronized TaskStatus last() {
        return seen.isEmpty() ? null : seen.get(seen.size() - 1);
    }

    /**
     * Each state differs from the one before, sizes never went back, calls never overlapped, all were of
     * one task, and the last one is {@code last}.
     */
    synchronized void assertProgressEndingWith(TaskStatus last) {
        assertTrue(!overlapped && !otherTask, "calls overlapped or came for another task");
        for (int i = 1; i < seen.size(); i++) {
            TaskStatus before = seen.get(i - 1);
            TaskStatus now = seen.get(i);
            int at = i;
            assertTrue(!before.equals(now), () -> "state " + at + " repeats the one before: " + now);
            assertTrue(now.downloadedSize() >= before.downloadedSize(), () -> "went back: " + before + " -> " + now);
            assertTrue(now.totalSize() >= before.totalSize(), () -> "went back: " + before + " -> " + now);
        }
        assertEquals(last, last(), "the last state received");
    }
}
