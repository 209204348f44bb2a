// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.demo;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.IntHolder;
import com.morvex.open.dlsdk.LongHolder;
import com.morvex.open.dlsdk.P2spTaskParam;
import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TaskState;
import com.morvex.open.dlsdk.TrovDownloadAPI;
import java.io.File;
import java.util.Locale;
import java.util.concurrent.TimeUnit;

/**
 * Walks through the API against the engine next to the library: starts it, reads its version, logs in,
 * changes the five settings, downloads one file with a live progress bar, reads the task's information
 * and the finished list, deletes the task and shuts the engine down.
 *
 * <p>Exit status: 0 when everything went as expected, 1 when a call failed, 2 when the download did not
 * finish in time.
 */
public final class Demo {
    // State codes of the engine shipped with this demo (the stand-in engine).
    private static final int STATE_WAITING = 0;
    private static final int STATE_RUNNING = 1;
    private static final int STATE_STOPPED = 2;
    private static final int STATE_FINISHED = 3;
    private static final int STATE_FAILED = 4;

    private static final long POLL_MILLIS = 100;
    private static final long GIVE_UP_SECONDS = 15;
    private static final int BAR_WIDTH = 30;

    /** A call that returned something other than success, or a download that failed. */
    private static final class CallFailed extends Exception {
        private static final long serialVersionUID = 1L;

        CallFailed(String message) {
            super(message);
        }

        CallFailed(String call, int code) {
            this(call + " failed with code " + code);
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
        } catch (CallFailed e) {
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

        heading("Engine");
        StringHolder version = new StringHolder();
        check("version()", TrovDownloadAPI.version(version), quoted(version.value));
        InitParam initParam = new InitParam("com.morvex.demo", "1.0.0",
                                            new File(work, "pelorn.cfg").getPath(), 0);
        check("init(" + quoted(initParam.appId) + ", " + quoted(initParam.appVersion) + ", saveTasks=0)",
              TrovDownloadAPI.init(initParam), "");
        boolean finished = false;
        int uninitCode;
        try {
            StringHolder answer = new StringHolder();
            check("login(\"demo-user\")", TrovDownloadAPI.login("demo-user", answer), quoted(answer.value));

            heading("Settings");
            check("setConcurrentTaskCount(3)", TrovDownloadAPI.setConcurrentTaskCount(3), "");
            check("setDownloadSpeedLimit(12288 KiB/s)", TrovDownloadAPI.setDownloadSpeedLimit(12288), "");
            check("setUploadSpeedLimit(1024 KiB/s)", TrovDownloadAPI.setUploadSpeedLimit(1024), "");
            check("setUploadSwitch(1)", TrovDownloadAPI.setUploadSwitch(1), "");
            check("setDynamicLinkAcceleration(true)", TrovDownloadAPI.setDynamicLinkAcceleration(true), "");

            heading("Download");
            String url = "https://downloads.example.com/media/sample-video.mp4";
            P2spTaskParam taskParam = new P2spTaskParam(work.getPath(), "sample-video.mp4", url);
            LongHolder taskId = new LongHolder();
            check("createP2spTask(\"" + taskParam.url + "\")",
                  TrovDownloadAPI.createP2spTask(taskParam, taskId), "task " + hexId(taskId.value));
            long id = taskId.value;
            check("startTask(" + hexId(id) + ")", TrovDownloadAPI.startTask(id), "");

            finished = follow(id);

            heading("Task information");
            String[] keys = {TrovDownloadAPI.INFO_KEY_URL, TrovDownloadAPI.INFO_KEY_SAVE_PATH,
                             TrovDownloadAPI.INFO_KEY_SAVE_NAME, TrovDownloadAPI.INFO_KEY_TRAFFIC};
            for (String key : keys) {
                StringHolder info = new StringHolder();
                check("getTaskInfo(" + hexId(id) + ", \"" + key + "\")",
                      TrovDownloadAPI.getTaskInfo(id, key, info), info.value);
            }

            heading("Task lists");
            IntHolder count = new IntHolder();
            check("getFinishedTask(null)", TrovDownloadAPI.getFinishedTask(null, count),
                  count.value + " finished");
            long[] ids = new long[count.value];
            check("getFinishedTask(long[" + ids.length + "])", TrovDownloadAPI.getFinishedTask(ids, count),
                  idList(ids, count.value));
            check("getUnfinishedTask(null)", TrovDownloadAPI.getUnfinishedTask(null, count),
                  count.value + " unfinished");

            heading("Clean-up");
            check("deleteTask(" + hexId(id) + ", true)", TrovDownloadAPI.deleteTask(id, true), "");
        } finally {
            // Shut down on every path once init has succeeded.
            uninitCode = TrovDownloadAPI.uninit();
            printCall("uninit()", uninitCode, "");
        }
        if (uninitCode != TrovDownloadAPI.OK) throw new CallFailed("uninit()", uninitCode);
        if (!finished) {
            System.err.println("demo: the download did not finish within " + GIVE_UP_SECONDS + " s");
            return 2;
        }
        System.out.println();
        System.out.println("Done.");
        return 0;
    }

    /** Polls the task and draws its progress until it finishes, fails, or time runs out. */
    private static boolean follow(long id) throws CallFailed, InterruptedException {
        TaskState state = new TaskState();
        long giveUpAt = System.nanoTime() + TimeUnit.SECONDS.toNanos(GIVE_UP_SECONDS);
        while (true) {
            int code = TrovDownloadAPI.getTaskState(id, state);
            if (code != TrovDownloadAPI.OK) throw new CallFailed("getTaskState(" + hexId(id) + ")", code);
            System.out.print("\r" + progressLine(state));
            System.out.flush();
            if (state.stateCode == STATE_FINISHED) {
                System.out.println();
                return true;
            }
            if (state.stateCode == STATE_FAILED) {
                System.out.println();
                throw new CallFailed("task " + hexId(id) + " failed with task error " + state.taskErrCode);
            }
            if (System.nanoTime() - giveUpAt > 0) {
                System.out.println();
                check("stopTask(" + hexId(id) + ")", TrovDownloadAPI.stopTask(id), "giving up");
                return false;
            }
            Thread.sleep(POLL_MILLIS);
        }
    }

    private static String progressLine(TaskState s) {
        double fraction = s.totalSize > 0 ? Math.min(1.0, (double) s.downloadedSize / s.totalSize) : 0.0;
        int filled = (int) Math.round(fraction * BAR_WIDTH);
        String bar = "#".repeat(filled) + ".".repeat(BAR_WIDTH - filled);
        String line = String.format(Locale.ROOT, "  [%s] %5.1f%%  %9s / %-9s  %11s  %s", bar, fraction * 100,
                                    size(s.downloadedSize), size(s.totalSize), size(s.speed) + "/s",
                                    stateName(s.stateCode));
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

    /** Prints the call and its result; a result other than success ends the demo. */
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
