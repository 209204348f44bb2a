// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.servlet;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.IntHolder;
import com.morvex.open.dlsdk.LongHolder;
import com.morvex.open.dlsdk.P2spTaskParam;
import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TrovDownloadAPI;
import jakarta.servlet.http.HttpServlet;
import jakarta.servlet.http.HttpServletRequest;
import jakarta.servlet.http.HttpServletResponse;
import java.io.IOException;
import java.io.PrintWriter;
import java.io.StringWriter;

/**
 * Answers every GET with one short session against the engine, run through the TrovDownloadAPI of this
 * web application's own WEB-INF/lib: the version, init, a login naming the application, a task created,
 * read back, counted and deleted, and uninit. Plain text, one line per call ("name=code value"), after
 * two lines naming the application and the class loader that loaded TrovDownloadAPI (its identity hash,
 * which a redeployment changes). When the class cannot load the library the answer is status 500 with
 * the error and its causes.
 *
 * <p>The engine is one per process, shared by every application of the container; the session starts
 * and ends it, so sessions asked one after another each find it stopped.
 */
public final class EngineSessionServlet extends HttpServlet {
    private static final long serialVersionUID = 1L;

    @Override
    protected void doGet(HttpServletRequest request, HttpServletResponse response) throws IOException {
        String app = request.getContextPath();
        StringWriter text = new StringWriter();
        PrintWriter out = new PrintWriter(text);
        int status = HttpServletResponse.SC_OK;
        try {
            out.println("app=" + app);
            ClassLoader loader = TrovDownloadAPI.class.getClassLoader();
            out.println("loader=" + Integer.toHexString(System.identityHashCode(loader)));
            session(app, out);
        } catch (LinkageError e) {
            // UnsatisfiedLinkError, or the NoClassDefFoundError of a class whose loading failed before
            status = HttpServletResponse.SC_INTERNAL_SERVER_ERROR;
            out.println("library not loaded:");
            for (Throwable t = e; t != null; t = t.getCause()) out.println("  " + t);
        }
        out.flush();
        response.setStatus(status);
        response.setContentType("text/plain;charset=UTF-8");
        response.getWriter().write(text.toString());
    }

    private static void session(String app, PrintWriter out) {
        StringHolder version = new StringHolder();
        out.println("version=" + TrovDownloadAPI.version(version) + " " + version.value);
        String name = app.substring(1);
        int init = TrovDownloadAPI.init(new InitParam("com.morvex.servlet." + name, "1.0", null, 0));
        out.println("init=" + init);
        if (init != TrovDownloadAPI.OK) return;
        try {
            StringHolder answer = new StringHolder();
            out.println("login=" + TrovDownloadAPI.login(app, answer) + " " + answer.value);
            String url = "https://downloads.example.com" + app + ".bin";
            LongHolder taskId = new LongHolder();
            P2spTaskParam task = new P2spTaskParam("/srv/downloads", name + ".bin", url);
            out.println("createP2spTask=" + TrovDownloadAPI.createP2spTask(task, taskId));
            StringHolder info = new StringHolder();
            int infoCode = TrovDownloadAPI.getTaskInfo(taskId.value, TrovDownloadAPI.INFO_KEY_URL, info);
            out.println("getTaskInfo=" + infoCode + " " + info.value);
            IntHolder count = new IntHolder();
            int countCode = TrovDownloadAPI.getUnfinishedTask(null, count);
            out.println("getUnfinishedTask=" + countCode + " " + count.value);
            out.println("deleteTask=" + TrovDownloadAPI.deleteTask(taskId.value, false));
        } finally {
            out.println("uninit=" + TrovDownloadAPI.uninit());
        }
    }
}
