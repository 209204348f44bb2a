// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.session;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.IntHolder;
import com.morvex.open.dlsdk.LongHolder;
import com.morvex.open.dlsdk.P2spTaskParam;
import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TrovDownloadAPI;
import com.morvex.open.dlsdk.client.Engine;
import com.morvex.open.dlsdk.client.Task;
import com.morvex.open.dlsdk.client.TaskStatus;
import com.morvex.open.dlsdk.client.TaskWatch;
import java.time.Duration;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.ArrayBlockingQueue;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CancellationException;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import java.util.concurrent.atomic.AtomicReference;

/**
 * One short session against the stand-in engine through the TrovDownloadAPI its caller sees, as the
 * host tests run it in each application of a container or bundle of a framework: the version, init, a
 * login naming the application, a task created, read back, counted and deleted, and uninit; then the
 * same through the client layer of the same class loader, with a watch: the engine opened, a login, a
 * task created, read back, listed and started, its first state delivered to a listener by the layer's
 * poller, and the engine closed while the task is watched, which must end the watch and the poller's
 * thread.
 *
 * <p>The text has two lines naming the application and the class loader that loaded TrovDownloadAPI
 * (its identity hash, which a redeployment or a refresh changes), one line per call ("name=code
 * value"; the layer's "layer.name=value"), and last "session=ok", or "session=WRONG" and what was not as
 * the stand-in engine answers.
 * When the class cannot load the library, the text ends in "library not loaded:" and the error with
 * its causes instead.
 *
 * <p>The engine is one per process, shared by every class loader; the session starts and ends it, so
 * sessions run one after another each find it stopped.
 */
public final class EngineSession {
    /** The layer's poll interval here: short, so that the first state comes soon. */
    private static final Duration POLL_INTERVAL = Duration.ofMillis(10);
    /** How long the first state may take, on a machine shared with other work. */
    private static final long WAIT_SECONDS = 30;

    private final StringBuilder text = new StringBuilder();
    private final List<String> wrong = new ArrayList<>();

    private EngineSession() {}

    /** Runs the session of the application APP ("/first", a path-like name) and returns its text. */
    public static String run(String app) {
        EngineSession s = new EngineSession();
        s.line("app=" + app);
        try {
            ClassLoader loader = TrovDownloadAPI.class.getClassLoader();
            s.line("loader=" + Integer.toHexString(System.identityHashCode(loader)));
            s.calls(app);
            s.layerCalls(app);
        } catch (LinkageError e) {
            // UnsatisfiedLinkError, or the NoClassDefFoundError of a class whose loading failed before
            s.line("library not loaded:");
            for (Throwable t = e; t != null; t = t.getCause()) s.line("  " + t);
            return s.text.toString();
        }
        s.line(s.wrong.isEmpty() ? "session=ok" : "session=WRONG " + String.join("; ", s.wrong));
        return s.text.toString();
    }

    /** Whether a session's TEXT says it went as the stand-in engine answers. */
    public static boolean ok(String text) {
        return text.endsWith("\nsession=ok\n");
    }

    private void calls(String app) {
        StringHolder version = new StringHolder();
        int versionCode = TrovDownloadAPI.version(version);
        call("version", versionCode, version.value, version.value != null && !version.value.isEmpty());
        String name = app.substring(1);
        int init = TrovDownloadAPI.init(new InitParam("com.morvex.session." + name, "1.0", null, 0));
        call("init", init, null, true);
        if (init != TrovDownloadAPI.OK) return;
        try {
            StringHolder answer = new StringHolder();
            int login = TrovDownloadAPI.login(app, answer);
            call("login", login, answer.value, ("welcome " + app).equals(answer.value));
            String url = "https://downloads.example.com" + app + ".bin";
            LongHolder taskId = new LongHolder();
            P2spTaskParam task = new P2spTaskParam("/srv/downloads", name + ".bin", url);
            call("createP2spTask", TrovDownloadAPI.createP2spTask(task, taskId), null, true);
            StringHolder info = new StringHolder();
            int infoCode = TrovDownloadAPI.getTaskInfo(taskId.value, TrovDownloadAPI.INFO_KEY_URL, info);
            call("getTaskInfo", infoCode, info.value, ("{\"url\":\"" + url + "\"}").equals(info.value));
            IntHolder count = new IntHolder();
            int countCode = TrovDownloadAPI.getUnfinishedTask(null, count);
            call("getUnfinishedTask", countCode, String.valueOf(count.value), count.value == 1);
            call("deleteTask", TrovDownloadAPI.deleteTask(taskId.value, false), null, true);
        } finally {
            call("uninit", TrovDownloadAPI.uninit(), null, true);
        }
    }

    /** The layer's part: its classes must come from TrovDownloadAPI's class loader. */
    private void layerCalls(String app) {
        boolean sameLoader = Engine.class.getClassLoader() == TrovDownloadAPI.class.getClassLoader();
        layer("loader", sameLoader ? "TrovDownloadAPI's" : "another", sameLoader);
        String name = app.substring(1);
        BlockingQueue<TaskStatus> delivered = new ArrayBlockingQueue<>(1);
        AtomicReference<Thread> poller = new AtomicReference<>();
        TaskWatch watch = null;
        Engine engine;
        try {
            engine = Engine.open(new InitParam("com.morvex.session." + name, "1.0", null, 0), POLL_INTERVAL);
        } catch (RuntimeException e) {
            layer("open", e.toString(), false);
            return;
        }
        try {
            String answer = engine.login(app);
            layer("login", answer, ("welcome " + app).equals(answer));
            String url = "https://downloads.example.com" + app + "-layer.bin";
            Task task = engine.createTask("/srv/downloads", name + "-layer.bin", url);
            layer("url", task.url(), url.equals(task.url()));
            List<Task> unfinished = engine.unfinishedTasks();
            layer("unfinishedTasks", unfinished.toString(), unfinished.equals(Collections.singletonList(task)));
            task.start();
            watch = task.watch((t, status) -> {  // on the poller's own thread
                poller.compareAndSet(null, Thread.currentThread());
                delivered.offer(status);
            });
            TaskStatus first = delivered.poll(WAIT_SECONDS, TimeUnit.SECONDS);
            layer("watch", first == null ? "no state within " + WAIT_SECONDS + " s" : first.toString(),
                  first != null && first.totalSize() > 0);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            layer("interrupted", e.toString(), false);
        } catch (RuntimeException e) {
            layer("failed", e.toString(), false);
        } finally {
            engine.close();
            layer("close", String.valueOf(!engine.isOpen()), !engine.isOpen());
        }
        if (watch != null) {
            String end = ending(watch);
            layer("watch after close", end, end.startsWith("ended exceptionally"));
        }
        Thread thread = poller.get();
        if (thread != null) {
            boolean ended = ended(thread);
            layer("poller after close", ended ? "ended" : "still running", ended);
        }
    }

    /** Whether THREAD ends within the wait: a thread left running in a container is a leak. */
    private static boolean ended(Thread thread) {
        try {
            thread.join(TimeUnit.SECONDS.toMillis(WAIT_SECONDS));
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        return !thread.isAlive();
    }

    /** How the WATCH ended: "ended exceptionally: " and why, or what else it did within the wait. */
    private static String ending(TaskWatch watch) {
        try {
            return "completed with " + watch.completion().get(WAIT_SECONDS, TimeUnit.SECONDS);
        } catch (ExecutionException e) {
            return "ended exceptionally: " + e.getCause();
        } catch (CancellationException e) {
            return "cancelled";
        } catch (TimeoutException e) {
            return "not ended within " + WAIT_SECONDS + " s";
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return "interrupted";
        }
    }

    /** A line of the layer's part; wrong unless EXPECTED. */
    private void layer(String name, String value, boolean expected) {
        line("layer." + name + "=" + value);
        if (!expected) wrong.add("layer." + name);
    }

    /** One call's line; wrong unless it returned OK and its VALUE (where it has one) is as EXPECTED. */
    private void call(String name, int code, String value, boolean expected) {
        line(name + "=" + code + (value == null ? "" : " " + value));
        if (code != TrovDownloadAPI.OK || !expected) wrong.add(name);
    }

    private void line(String s) {
        text.append(s).append('\n');
    }
}
