// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.testing;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.regex.Pattern;

/** The output of a JVM a test starts: read whole, and checked as run-jvm-tests.sh checks a suite's own. */
public final class ChildOutput {
    private ChildOutput() {}

    /** A warning of the JNI checker or the JDK: run-jvm-tests.sh fails a run that prints one. */
    public static final Pattern CHECKER_OR_JDK_WARNING = Pattern.compile(
        "WARNING in native method|FATAL ERROR in native method|JNI local refs|^WARNING:|VM warning", Pattern.MULTILINE);

    /**
     * Starts CHILD with its error stream joined to its output, reads that whole and waits for the end.
     *
     * @param child the JVM to start
     * @return its command on one line, then its output
     * @throws AssertionError when it ends with a status other than 0 or prints a warning of the checker
     * @throws IOException when it cannot be started or read
     * @throws InterruptedException when interrupted while waiting
     */
    public static String run(ProcessBuilder child) throws IOException, InterruptedException {
        Process process = child.redirectErrorStream(true).start();
        process.getOutputStream().close();
        String output = new String(readAll(process.getInputStream()), StandardCharsets.UTF_8);
        int status = process.waitFor();
        String shown = String.join(" ", child.command()) + "\n" + output;
        if (status != 0) throw new AssertionError("status " + status + ": " + shown);
        if (CHECKER_OR_JDK_WARNING.matcher(output).find()) throw new AssertionError("a warning: " + shown);
        return shown;
    }

    /**
     * Everything IN gives until its end.
     *
     * @param in the stream, left open
     * @return its bytes
     * @throws IOException when it cannot be read
     */
    public static byte[] readAll(InputStream in) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        byte[] buffer = new byte[65536];
        for (int n; (n = in.read(buffer)) != -1;) out.write(buffer, 0, n);
        return out.toByteArray();
    }
}
