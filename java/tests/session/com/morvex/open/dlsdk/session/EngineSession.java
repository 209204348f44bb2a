// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.session;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.IntHolder;
import com.morvex.open.dlsdk.LongHolder;
import com.morvex.open.dlsdk.P2spTaskParam;
import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TrovDownloadAPI;
import java.util.ArrayList;
import java.util.List;

/**
 * One short session against the stand-in engine through the TrovDownloadAPI its caller sees, as the
 * host tests run it in each application of a container or bundle of a framework: the version, init, a
 * login naming the application, a task created, read back, counted and deleted, and uninit.
 *
 * <p>The text has two lines naming the application and the class loader that loaded TrovDownloadAPI
 * (its identity hash, which a redeployment or a refresh changes), one line per call ("name=code
 * value"), and last "session=ok", or "session=WRONG" and what was not as the stand-in engine answers.
 * When the class cannot load the library, the text ends in "library not loaded:" and the error with
 * its causes instead.
 *
 * <p>The engine is one per process, shared by every class loader; the session starts and ends it, so
 * sessions run one after another each find it stopped.
 */
public final class EngineSession {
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

    /** One call's line; wrong unless it returned OK and its VALUE (where it has one) is as EXPECTED. */
    private void call(String name, int code, String value, boolean expected) {
        line(name + "=" + code + (value == null ? "" : " " + value));
        if (code != TrovDownloadAPI.OK || !expected) wrong.add(name);
    }

    private void line(String s) {
        text.append(s).append('\n');
    }
}
