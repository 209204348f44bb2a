// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import com.morvex.open.dlsdk.TrovDownloadAPI;

/**
 * The library's own code {@value TrovDownloadAPI#DL_ERR_UNSUPPORTED_INFO_KEY}: {@code getTaskInfo} was
 * given a key the library does not know, and the engine was not called.
 */
public final class UnsupportedInfoKeyException extends EngineException {
    private static final long serialVersionUID = 1L;

    /**
     * The exception the layer throws when {@code call} returns this code, for tests of code that handles it.
     *
     * @param call the name of the {@code TrovDownloadAPI} method, such as {@code "getTaskInfo"}
     * @throws NullPointerException when {@code call} is null
     */
    public UnsupportedInfoKeyException(String call) {
        this(java.util.Objects.requireNonNull(call, "call"), "");
    }

    UnsupportedInfoKeyException(String call, String arguments) {
        super(TrovDownloadAPI.DL_ERR_UNSUPPORTED_INFO_KEY, call, arguments);
    }
}
