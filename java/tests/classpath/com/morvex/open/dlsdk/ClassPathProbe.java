// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import java.io.File;
import java.io.IOException;

/**
 * The program a class-path loading test starts in a JVM of its own: the first use of TrovDownloadAPI
 * loads the library, one call goes through it. It prints on standard output, each line starting
 * "probe: ", either "loaded" and the version the call returned, or "failed" with the message and the
 * cause of the UnsatisfiedLinkError; then the files of the library and the engine whose code is mapped
 * into the process (MappedFiles).
 *
 * <p>Given jni_pelorn.test.load (files separated by File.pathSeparator), it loads those files with
 * System.load instead, in order, and prints "loaded" (or "failed" as above). Given jni_pelorn.test.hold=true, it then prints
 * "holding" and keeps them loaded until its standard input ends.
 */
public final class ClassPathProbe {
    private ClassPathProbe() {}

    public static void main(String[] args) throws IOException, InterruptedException {
        String load = System.getProperty("jni_pelorn.test.load", "");
        try {
            if (!load.isEmpty()) {
                for (String file : load.split(File.pathSeparator)) System.load(file);
                System.out.println("probe: loaded");
            } else {
                StringHolder version = new StringHolder();
                int rc = TrovDownloadAPI.version(version);
                System.out.println("probe: loaded");
                System.out.println("probe: version " + rc + " " + version.value);
            }
        } catch (UnsatisfiedLinkError e) {
            System.out.println("probe: failed");
            for (String line : String.valueOf(e.getMessage()).split("\\R")) {
                System.out.println("probe: message " + line);
            }
            Throwable cause = e.getCause();
            System.out.println("probe: cause " + (cause == null ? "none" : cause.getClass().getName() + ": "
                               + String.valueOf(cause.getMessage()).replaceAll("\\s*\\R\\s*", " ")));
        }
        for (String file : MappedFiles.named(System.mapLibraryName("jni_pelorn"), System.mapLibraryName("pelorn"))) {
            System.out.println("probe: mapped " + file);
        }
        if (Boolean.getBoolean("jni_pelorn.test.hold")) {
            System.out.println("probe: holding");
            System.out.flush();
            while (System.in.read() != -1) {
                // until the test closes this end
            }
        }
    }
}
