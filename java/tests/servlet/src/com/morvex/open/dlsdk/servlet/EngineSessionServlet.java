// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.servlet;

import com.morvex.open.dlsdk.session.EngineSession;
import jakarta.servlet.http.HttpServlet;
import jakarta.servlet.http.HttpServletRequest;
import jakarta.servlet.http.HttpServletResponse;
import java.io.IOException;

/**
 * Answers every GET with one EngineSession, run through the TrovDownloadAPI of this web application's own
 * WEB-INF/lib and named after the application's context path, as plain text; with status 500 when the
 * session did not go as the stand-in engine answers (or the class could not load the library).
 *
 * <p>Written for the Jakarta Servlet API (Tomcat 10); the build writes its javax.servlet form from this
 * source for Jetty 9.
 */
public final class EngineSessionServlet extends HttpServlet {
    private static final long serialVersionUID = 1L;

    @Override
    protected void doGet(HttpServletRequest request, HttpServletResponse response) throws IOException {
        String text = EngineSession.run(request.getContextPath());
        response.setStatus(EngineSession.ok(text) ? HttpServletResponse.SC_OK
                                                  : HttpServletResponse.SC_INTERNAL_SERVER_ERROR);
        response.setContentType("text/plain;charset=UTF-8");
        response.getWriter().write(text);
    }
}
