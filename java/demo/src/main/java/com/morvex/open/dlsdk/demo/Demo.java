// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.demo;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.IntHolder;
import com.morvex.open.dlsdk.LongHolder;
import com.morvex.open.dlsdk.P2spTaskParam;
import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TaskState;
import com.morvex.open.dlsdk.TrovDownloadAPI;
import com.morvex.open.dlsdk.client.Engine;
import com.morvex.open.dlsdk.client.EngineException;
import com.morvex.open.dlsdk.client.Task;
import com.morvex.open.dlsdk.client.TaskFailedException;
import com.morvex.open.dlsdk.client.TaskListener;
import com.morvex.open.dlsdk.client.TaskStatus;
import java.io.File;
import java.time.Duration;
import java.util.Arrays;
import java.util.Locale;

/**
 * Walks through the API against the engine next to the library, in two parts.
 *
 * <p>First through the client layer ({@code com.morvex.open.dlsdk.client}): opens the engine, logs in,
 * changes the five settings, downloads one file with a live progress bar drawn by a watch's listener,
 * reads the task's information and the finished list, and closes the engine.
 *
 * <p>Then every method of {@code TrovDownloadAPI} itself, each call printed with its result code: the
 * version, init (the engine keeps the tasks of the first part), login, the settings, the lists, the
 * finished task's state and information, a second task created, started, read, stopped, and both
 * deleted, and uninit.
 *
 * <p>Exit status: 0 when everything went as expected, 1 when a call or the download failed, 2 when the
 * download did not finish in time.
 */
public final class Demo {
    // State codes of the engine shipped with this demo (the stand-in engine): the layer interprets none.
    private static final int STATE_WAITING = 0;
    private static final int STATE_RUNNING = 1;
    private static final int STATE_STOPPED = 2;
    private static final int STATE_FINISHED = 3;
    private static final int STATE_FAILED = DemoDownload.STATE_FAILED;

    private static final Duration POLL_INTERVAL = Duration.ofMillis(100);
    private static final Duration GIVE_UP = Duration.ofSeconds(15);
    private static final int BAR_WIDTH = 30;

    /** A raw call that returned something other than success. */
    private static final class CallFailed extends Exception {
        private static final long serialVersionUID = 1L;

        CallFailed(String call, int code) {
            super(call + " failed with code " + code);
        }
    }

    /**
     * Draws a task's progress on one line, redrawn for every state the watch delivers, until {@link #end}
     * draws the final one: a state still on its way from the poller's thread then draws nothing.
     */
    private static final class ProgressBar implements TaskListener {
        private boolean ended;

        @Override
        public synchronized void onStatus(Task task, TaskStatus s) {
            if (!ended) draw(s);
        }

        synchronized void end(TaskStatus last) {
            ended = true;
            draw(last);
            System.out.println();
        }

        private static void draw(TaskStatus s) {
            System.out.print("\r" + progressLine(s.downloadedSize(), s.totalSize(), s.speed(), s.stateCode()));
            System.out.flush();
        }
    }

    private Demo() {}

    /**
     * Runs the demo.
     *
     * @param args none
     */
    public static void main(String[] args) {
        int status;
        try {
            status = run();
        } catch (CallFailed | EngineException | TaskFailedException e) {
            System.out.println();
            System.err.println("demo: " + e.getMessage());
            status = 1;
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            System.err.println("demo: interrupted");
            status = 1;
        }
        System.exit(status);
    }

    private static int run() throws CallFailed, InterruptedException {
        File work = new File(System.getProperty("java.io.tmpdir"), "trov-demo");
        // save_tasks = 1: the tasks of the first part are still there when the second part's init runs.
        InitParam init = new InitParam("com.morvex.demo", "1.0.0", new File(work, "pelorn.cfg").getPath(), 1);
        if (!download(init, work)) {
            System.err.println("demo: the download did not finish within " + GIVE_UP.getSeconds() + " s");
            return 2;
        }
        everyRawCall(init, work);
        System.out.println();
        System.out.println("Done.");
        return 0;
    }

    /** The first part: a download through the client layer. Returns whether it finished in time. */
    private static boolean download(InitParam init, File work) throws InterruptedException {
        heading("Through the client layer");
        say("Engine.version()", Engine.version());
        try (Engine engine = Engine.open(init, POLL_INTERVAL)) {
            say("Engine.open(" + quoted(init.appId) + ", " + quoted(init.appVersion) + ", saveTasks=1)", "open");
            say("login(\"demo-user\")", quoted(engine.login("demo-user")));
            engine.setConcurrentTaskCount(3);
            engine.setDownloadSpeedLimit(12288);
            engine.setUploadSpeedLimit(1024);
            engine.setUploadSwitch(1);
            engine.setDynamicLinkAcceleration(true);
            say("the five settings", "3 tasks, 12288 KiB/s down, 1024 KiB/s up, upload on, acceleration on");

            String url = "https://downloads.example.com/media/sample-video.mp4";
            DemoDownload download = DemoDownload.start(engine, work.getPath(), "sample-video.mp4", url);
            Task task = download.task();
            say("createTask(" + quoted(url) + ")", "task " + hexId(task.id()));
            say("start()", "");

            // The bar is drawn on the poller's own thread (a line of text takes no time); the engine's
            // state "failed" ends the watch exceptionally.
            ProgressBar bar = new ProgressBar();
            if (!download.follow(bar, GIVE_UP)) {
                bar.end(download.last());
                say("stop()", "giving up");
                return false;
            }
            bar.end(download.last());

            say("url()", task.url());
            say("savePath()", task.savePath());
            say("saveName()", task.saveName());
            say("traffic()", task.traffic().toString());
            say("finishedTasks()", engine.finishedTasks().toString());
            say("unfinishedTasks()", engine.unfinishedTasks().toString());
        }
        say("close()", "");
        return true;
    }

    /** The second part: every method of TrovDownloadAPI, on the task of the first part and a new one. */
    private static void everyRawCall(InitParam init, File work) throws CallFailed {
        heading("Every call of TrovDownloadAPI, with its result code");
        StringHolder version = new StringHolder();
        check("version()", TrovDownloadAPI.version(version), quoted(version.value));
        check("init(" + quoted(init.appId) + ", " + quoted(init.appVersion) + ", saveTasks=1)",
              TrovDownloadAPI.init(init), "");
        int uninitCode;
        try {
            StringHolder answer = new StringHolder();
            check("login(\"demo-user\")", TrovDownloadAPI.login("demo-user", answer), quoted(answer.value));
            check("setConcurrentTaskCount(3)", TrovDownloadAPI.setConcurrentTaskCount(3), "");
            check("setDownloadSpeedLimit(12288 KiB/s)", TrovDownloadAPI.setDownloadSpeedLimit(12288), "");
            check("setUploadSpeedLimit(1024 KiB/s)", TrovDownloadAPI.setUploadSpeedLimit(1024), "");
            check("setUploadSwitch(1)", TrovDownloadAPI.setUploadSwitch(1), "");
            check("setDynamicLinkAcceleration(true)", TrovDownloadAPI.setDynamicLinkAcceleration(true), "");

            long[] finished = list("getFinishedTask", true);
            for (long id : finished) {
                state(id);
                String[] keys = {TrovDownloadAPI.INFO_KEY_URL, TrovDownloadAPI.INFO_KEY_SAVE_PATH,
                                 TrovDownloadAPI.INFO_KEY_SAVE_NAME, TrovDownloadAPI.INFO_KEY_TRAFFIC};
                for (String key : keys) {
                    StringHolder info = new StringHolder();
                    check("getTaskInfo(" + hexId(id) + ", \"" + key + "\")",
                          TrovDownloadAPI.getTaskInfo(id, key, info), info.value);
                }
            }

            String url = "https://downloads.example.com/media/second-video.mp4";
            P2spTaskParam taskParam = new P2spTaskParam(work.getPath(), "second-video.mp4", url);
            LongHolder taskId = new LongHolder();
            check("createP2spTask(" + quoted(taskParam.url) + ")", TrovDownloadAPI.createP2spTask(taskParam, taskId),
                  "task " + hexId(taskId.value));
            long id = taskId.value;
            check("startTask(" + hexId(id) + ")", TrovDownloadAPI.startTask(id), "");
            list("getUnfinishedTask", false);
            state(id);
            check("stopTask(" + hexId(id) + ")", TrovDownloadAPI.stopTask(id), "");
            state(id);

            for (long done : finished) check("deleteTask(" + hexId(done) + ", true)", TrovDownloadAPI.deleteTask(done, true), "");
            check("deleteTask(" + hexId(id) + ", true)", TrovDownloadAPI.deleteTask(id, true), "");
        } finally {
            // Shut down on every path once init has succeeded.
            uninitCode = TrovDownloadAPI.uninit();
            printCall("uninit()", uninitCode, "");
        }
        if (uninitCode != TrovDownloadAPI.OK) throw new CallFailed("uninit()", uninitCode);
    }

    /** The finished or unfinished list the raw way: the count first, then the ids. */
    private static long[] list(String name, boolean finishedList) throws CallFailed {
        IntHolder count = new IntHolder();
        int code = finishedList ? TrovDownloadAPI.getFinishedTask(null, count)
                                : TrovDownloadAPI.getUnfinishedTask(null, count);
        check(name + "(null)", code, count.value + (finishedList ? " finished" : " unfinished"));
        long[] ids = new long[count.value];
        code = finishedList ? TrovDownloadAPI.getFinishedTask(ids, count) : TrovDownloadAPI.getUnfinishedTask(ids, count);
        check(name + "(long[" + ids.length + "])", code, idList(ids, count.value));
        // A task that appeared between the two calls is left out here: the layer's lists ask again.
        return Arrays.copyOf(ids, Math.min(count.value, ids.length));
    }

    private static void state(long id) throws CallFailed {
        TaskState s = new TaskState();
        check("getTaskState(" + hexId(id) + ")", TrovDownloadAPI.getTaskState(id, s), "");
        System.out.println("    " + progressLine(s.downloadedSize, s.totalSize, s.speed, s.stateCode).trim());
    }

    private static String progressLine(long downloaded, long total, long speed, int stateCode) {
        double fraction = total > 0 ? Math.min(1.0, (double) downloaded / total) : 0.0;
        int filled = (int) Math.round(fraction * BAR_WIDTH);
        String bar = "#".repeat(filled) + ".".repeat(BAR_WIDTH - filled);
        String line = String.format(Locale.ROOT, "  [%s] %5.1f%%  %9s / %-9s  %11s  %s", bar, fraction * 100,
                                    size(downloaded), size(total), size(speed) + "/s", stateName(stateCode));
        return line + "   "; // covers the tail of a longer previous line
    }

    private static String stateName(int code) {
        switch (code) {
            case STATE_WAITING:
                return "waiting";
            case STATE_RUNNING:
                return "running";
            case STATE_STOPPED:
                return "stopped";
            case STATE_FINISHED:
                return "finished";
            case STATE_FAILED:
                return "failed";
            default:
                return "state " + code;
        }
    }

    private static String size(long bytes) {
        if (bytes < 1024) return bytes + " B";
        double value = bytes;
        String[] units = {"KiB", "MiB", "GiB", "TiB"};
        int unit = -1;
        while (value >= 1024 && unit < units.length - 1) {
            value /= 1024;
            unit++;
        }
        return String.format(Locale.ROOT, "%.1f %s", value, units[unit]);
    }

    private static void heading(String title) {
        System.out.println();
        System.out.println(title);
    }

    /** Prints a layer call and what it gave. */
    private static void say(String call, String result) {
        System.out.println(result.isEmpty() ? "  " + call : String.format(Locale.ROOT, "  %-58s    %s", call, result));
    }

    /** Prints a raw call and its result; a result other than success ends the demo. */
    private static void check(String call, int code, String detail) throws CallFailed {
        printCall(call, code, code == TrovDownloadAPI.OK ? detail : "");
        if (code != TrovDownloadAPI.OK) throw new CallFailed(call, code);
    }

    private static void printCall(String call, int code, String detail) {
        String line = String.format(Locale.ROOT, "  %-58s -> %d", call, code);
        System.out.println(detail == null || detail.isEmpty() ? line : line + "   " + detail);
    }

    private static String quoted(String text) {
        return text == null ? "null" : "\"" + text + "\"";
    }

    private static String hexId(long id) {
        return "0x" + Long.toHexString(id);
    }

    private static String idList(long[] ids, int count) {
        StringBuilder out = new StringBuilder("[");
        for (int i = 0; i < Math.min(count, ids.length); i++) {
            if (i > 0) out.append(", ");
            out.append(hexId(ids[i]));
        }
        return out.append(']').toString();
    }
}
