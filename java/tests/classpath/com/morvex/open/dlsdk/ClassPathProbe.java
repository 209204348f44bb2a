// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import java.io.BufferedReader;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.util.TreeSet;

/**
 * The program a class-path loading test starts in a JVM of its own: the first use of TrovDownloadAPI
 * loads the library, one call goes through it. It prints on standard output, each line starting
 * "probe: ", either "loaded" and the version the call returned, or "failed" with the message and the
 * cause of the UnsatisfiedLinkError; then the files of the library and the engine whose code is mapped
 * into the process, from /proc/self/maps (a file replaced since, with " (deleted)").
 */
public final class ClassPathProbe {
    private ClassPathProbe() {}

    public static void main(String[] args) throws IOException {
        try {
            StringHolder version = new StringHolder();
            int rc = TrovDownloadAPI.version(version);
            System.out.println("probe: loaded");
            System.out.println("probe: version " + rc + " " + version.value);
        } catch (UnsatisfiedLinkError e) {
            System.out.println("probe: failed");
            for (String line : String.valueOf(e.getMessage()).split("\\R")) {
                System.out.println("probe: message " + line);
            }
            Throwable cause = e.getCause();
            System.out.println("probe: cause " + (cause == null ? "none" : cause.getClass().getName() + ": "
                               + String.valueOf(cause.getMessage()).replaceAll("\\s*\\R\\s*", " ")));
        }
        TreeSet<String> files = new TreeSet<String>();
        try (BufferedReader maps = new BufferedReader(
                 new InputStreamReader(new FileInputStream("/proc/self/maps"), StandardCharsets.UTF_8))) {
            for (String line; (line = maps.readLine()) != null;) {
                // Code: a failed load may leave a file mapped without it, which runs nothing.
                String[] fields = line.split("\\s+", 6);
                int slash = line.indexOf('/');
                if (slash < 0 || fields.length < 2 || fields[1].indexOf('x') < 0) continue;
                String file = line.substring(slash);
                // A file replaced since it was mapped: its name, then " (deleted)".
                String path = file.endsWith(" (deleted)") ? file.substring(0, file.length() - 10) : file;
                String name = path.substring(path.lastIndexOf('/') + 1);
                if (name.equals(System.mapLibraryName("jni_pelorn")) || name.equals(System.mapLibraryName("pelorn"))) {
                    files.add(file);
                }
            }
        }
        for (String file : files) System.out.println("probe: mapped " + file);
    }
}
