// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

/** Processor time, in nanoseconds. */
public final class Clock {
    static {
        System.loadLibrary("jni_pelorn_bench");
    }

    private Clock() {}

    /** This process's (all its threads: JIT compilers and GC included). */
    public static native long processCpuNanos();

    /** Process PID's, all its threads; -1 where it cannot be read. */
    public static native long processCpuNanosOf(long pid);

    /** The host's, through the surrogate; 0 in process. */
    public static long hostCpuNanos() {
        long pid = SurrogateRoute.hostPid();
        if (pid == 0) return 0;
        long cpu = processCpuNanosOf(pid);
        if (cpu < 0) {
            throw new IllegalStateException("the surrogate's host " + pid + " is gone; this JVM's children: "
                    + ProcessHandle.current().children().map(p -> p.pid() + " " + p.info().command().orElse("?")
                            + (p.isAlive() ? "" : " (ended)")).collect(java.util.stream.Collectors.toList()));
        }
        return cpu;
    }

    /** What a call costs the machine: this process's, and through the surrogate its host's too. */
    public static long cpuNanos() {
        return processCpuNanos() + hostCpuNanos();
    }
}
