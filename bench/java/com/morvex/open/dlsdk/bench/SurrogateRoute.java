// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TrovDownloadAPI;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.stream.Collectors;

/**
 * The engine through the surrogate ({@code bench/run.sh --surrogate}, property {@code bench.surrogate}):
 * {@code jni_pelorn.engine} names the surrogate, whose {@code engine.path} names the no-op engine, so the
 * loader loads the surrogate and then the bridge, which binds to it by its name. This JVM must load them
 * before anything that needs {@code libpelorn.so} (the benchmark's own JNI library, which the clock
 * lives in, would otherwise bring the no-op engine in by its run path, and the bridge would bind to
 * that): {@link #loadFirst} comes first in each program, makes one call, which starts the host, and
 * checks that the calls go where they should.
 */
final class SurrogateRoute {
    static final boolean ON = Boolean.getBoolean("bench.surrogate");
    private static final String HOST = "jni_pelorn-host";
    private static long hostPid;

    private SurrogateRoute() {}

    /**
     * Through the surrogate: loads the bridge and the surrogate, starts the host and checks that this
     * process has the surrogate mapped and not the no-op engine, and one child process, the host.
     */
    static void loadFirst() throws IOException {
        if (!ON) return;
        int rc = TrovDownloadAPI.version(new StringHolder());
        if (rc != 0) throw new IllegalStateException("version through the surrogate returned " + rc);
        String surrogate = Path.of(System.getProperty("jni_pelorn.engine")).toRealPath().toString();
        String noop = Path.of(System.getProperty("bench.engine")).toRealPath().toString();
        String maps = Files.readString(Path.of("/proc/self/maps"));
        if (!maps.contains(surrogate) || maps.contains(noop)) {
            throw new IllegalStateException("not through the surrogate: " + surrogate + " mapped " + maps.contains(surrogate)
                    + ", the no-op engine " + noop + " mapped " + maps.contains(noop));
        }
        List<ProcessHandle> hosts = ProcessHandle.current().children()
                .filter(p -> p.info().command().map(c -> c.endsWith("/" + HOST)).orElse(false))
                .collect(Collectors.toList());
        if (hosts.size() != 1) throw new IllegalStateException("not one host process: " + hosts);
        hostPid = hosts.get(0).pid();
    }

    /** The host's process id; 0 in process. */
    static long hostPid() {
        return hostPid;
    }

    /** What the figures measure, for the report. */
    static String describe() {
        return ON ? "the no-op engine through the surrogate and its x86-64 host; processor time: the JVM's and the host's"
                  : "the no-op engine in process";
    }
}
