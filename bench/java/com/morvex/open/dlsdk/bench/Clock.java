// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

/** The process's CPU time (all its threads: JIT compilers and GC included), in nanoseconds. */
public final class Clock {
    static {
        System.loadLibrary("jni_pelorn_bench");
    }

    private Clock() {}

    public static native long processCpuNanos();
}
