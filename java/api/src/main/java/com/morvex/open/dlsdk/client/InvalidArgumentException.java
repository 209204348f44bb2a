// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import com.morvex.open.dlsdk.TrovDownloadAPI;

/**
 * The library's own code {@value TrovDownloadAPI#DL_ERR_INVALID_ARGUMENT}: the JVM could not hand out what
 * the call needed, or {@code getTaskInfo} could not allocate its text (null arguments never get this far:
 * this package refuses them with a {@link NullPointerException} before any native call).
 */
public final class InvalidArgumentException extends EngineException {
    private static final long serialVersionUID = 1L;

    /**
     * The exception the layer throws when {@code call} returns this code, for tests of code that handles it.
     *
     * @param call the name of the {@code TrovDownloadAPI} method, such as {@code "getTaskInfo"}
     * @throws NullPointerException when {@code call} is null
     */
    public InvalidArgumentException(String call) {
        this(java.util.Objects.requireNonNull(call, "call"), "");
    }

    InvalidArgumentException(String call, String arguments) {
        super(TrovDownloadAPI.DL_ERR_INVALID_ARGUMENT, call, arguments);
    }
}
