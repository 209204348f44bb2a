// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

/**
 * A code of the surrogate's own: the engine runs in a host process of its architecture (a 32-bit engine
 * driven by a 64-bit JVM), and that process could not serve the call. Its message says why, after the
 * call and its code, for example {@code getTaskState(task 4097) returned 9602: the host process ended or
 * its channel broke (killed or crashed)}. None of the three is a code of the engine's or of the library's.
 *
 * <p>After {@value #HOST_ENDED} every call returns that code at once, until {@code init} starts a new host:
 * close the engine and open it again ({@link Engine#open(com.morvex.open.dlsdk.InitParam)}). How the
 * surrogate starts and what it costs: docs/loading.md.
 */
public final class SurrogateException extends EngineException {
    private static final long serialVersionUID = 1L;

    /** The host process could not be started: missing, its SHA-256 not the one expected, or refused by the system. */
    public static final int HOST_UNAVAILABLE = 9601;
    /** The host process ended or its channel broke (killed or crashed). */
    public static final int HOST_ENDED = 9602;
    /**
     * The host process started but could not load the engine: no such file, not a library of the host's
     * architecture, or a library it needs missing.
     */
    public static final int ENGINE_UNLOADABLE = 9603;

    SurrogateException(int code, String call, String arguments) {
        super(code, call, arguments, reason(code));
    }

    /** Whether CODE is one of the surrogate's. */
    static boolean isSurrogates(int code) {
        return reason(code) != null;
    }

    /**
     * The reason a code of the surrogate's gives, as the message says it.
     *
     * @param code a result code
     * @return the reason, or null where the code is none of the surrogate's
     */
    public static String reason(int code) {
        switch (code) {
            case HOST_UNAVAILABLE:
                return "the host process could not be started (missing, not the file the surrogate was built"
                    + " with, or refused by the system)";
            case HOST_ENDED:
                return "the host process ended or its channel broke (killed or crashed); every call returns this"
                    + " until init starts a new host";
            case ENGINE_UNLOADABLE:
                return "the host process could not load the engine (no such file, not a library of the host's"
                    + " architecture, or a library it needs missing)";
            default:
                return null;
        }
    }
}
