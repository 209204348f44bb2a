// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench.startup;

import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TrovDownloadAPI;

/**
 * A JVM's first call through the library: the first use of TrovDownloadAPI loads it (from wherever the
 * command line lets it find it), then version() runs once. Prints the microseconds that took, from the
 * first use of the class to the call's return. With the argument "none" it makes no call (the JVM's own
 * start-up, for comparison).
 */
public final class FirstCall {
    private FirstCall() {}

    public static void main(String[] args) {
        if (args.length > 0 && args[0].equals("none")) return;
        long start = System.nanoTime();
        StringHolder version = new StringHolder();
        int rc = TrovDownloadAPI.version(version);
        long micros = (System.nanoTime() - start) / 1000;
        if (rc != 0) throw new IllegalStateException("version() returned " + rc);
        System.out.println("first-call-us " + micros);
    }
}
