// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.demo;

import com.morvex.open.dlsdk.client.Engine;
import com.morvex.open.dlsdk.client.Task;
import com.morvex.open.dlsdk.client.TaskListener;
import com.morvex.open.dlsdk.client.TaskStatus;
import com.morvex.open.dlsdk.client.TaskWatch;
import java.time.Duration;
import java.util.concurrent.TimeoutException;

/**
 * The demo's download through the layer: one file, its states to a listener on the poller's thread, the
 * engine's state "failed" ending the watch with a TaskFailedException, and a time after which the demo
 * gives up and stops the task. Tested over the test kit's engine (DemoDownloadTest).
 */
final class DemoDownload {
    /** The stand-in engine's state code of a failed task: the layer interprets none. */
    static final int STATE_FAILED = 4;

    private final Task task;
    private TaskStatus last;

    private DemoDownload(Task task) {
        this.task = task;
    }

    /**
     * Creates the task in {@code folder} and starts it.
     *
     * @return the download, not yet watched
     */
    static DemoDownload start(Engine engine, String folder, String name, String url) {
        Task task = engine.createTask(folder, name, url);
        task.start();
        return new DemoDownload(task);
    }

    Task task() {
        return task;
    }

    /** The state the download ended with: the finished one, or the one when it was given up. */
    TaskStatus last() {
        return last;
    }

    /**
     * Follows the download to its end: true when it finished; false when it did not within {@code giveUp},
     * and then the task is stopped.
     *
     * @throws com.morvex.open.dlsdk.client.TaskFailedException when the engine reported the task failed
     */
    boolean follow(TaskListener listener, Duration giveUp) throws InterruptedException {
        TaskWatch watch = task.watch(listener, Runnable::run, s -> s.stateCode() == STATE_FAILED);
        try {
            last = watch.await(giveUp);
            return true;
        } catch (TimeoutException e) {
            watch.cancel();
            last = task.status();
            task.stop();
            return false;
        }
    }
}
