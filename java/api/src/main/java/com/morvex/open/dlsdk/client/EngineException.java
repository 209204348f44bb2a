// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import com.morvex.open.dlsdk.TrovDownloadAPI;
import java.util.Objects;

/**
 * A call that returned a result code other than 0. The code is kept as it came: the engine's own codes
 * are the engine's to define, and this class gives them no meaning. The library's own two codes have
 * their subclasses: {@link InvalidArgumentException} ({@value TrovDownloadAPI#DL_ERR_INVALID_ARGUMENT})
 * and {@link UnsupportedInfoKeyException} ({@value TrovDownloadAPI#DL_ERR_UNSUPPORTED_INFO_KEY}); so have
 * the surrogate's three, {@link SurrogateException} ({@value SurrogateException#HOST_UNAVAILABLE} to
 * {@value SurrogateException#ENGINE_UNLOADABLE}), whose message says the reason too.
 *
 * <p>The message names the call and its harmless arguments, such as a task id or an info key, for
 * example {@code startTask(task 4097) returned 4}. It never holds a login text, a URL or a path.
 */
public class EngineException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    /** The result code. */
    private final int code;
    /** The name of the call that returned it. */
    private final String call;

    /**
     * The exception the layer throws when {@code call} returns {@code code}, for tests of code that
     * handles it; {@link #of(int, String)} gives the subclass the layer would.
     *
     * @param code the result code, not 0
     * @param call the name of the {@code TrovDownloadAPI} method, such as {@code "startTask"}
     * @throws IllegalArgumentException when the code is 0, which is no failure
     * @throws NullPointerException when {@code call} is null
     */
    public EngineException(int code, String call) {
        this(nonZero(code), Objects.requireNonNull(call, "call"), "");
    }

    private static int nonZero(int code) {
        if (code == TrovDownloadAPI.OK) throw new IllegalArgumentException("0 is no failure");
        return code;
    }

    /**
     * The exception the layer throws when {@code call} returns {@code code}: of the subclass for the
     * library's own codes, as the layer makes it. For tests of code that handles it.
     *
     * @param code the result code, not 0
     * @param call the name of the {@code TrovDownloadAPI} method, such as {@code "startTask"}
     * @return the exception
     * @throws IllegalArgumentException when the code is 0, which is no failure
     * @throws NullPointerException when {@code call} is null
     */
    public static EngineException of(int code, String call) {
        return of(nonZero(code), Objects.requireNonNull(call, "call"), "");
    }

    EngineException(int code, String call, String arguments) {
        this(code, call, arguments, null);
    }

    /** REASON: what the code means, after the call and the code in the message; or null. */
    EngineException(int code, String call, String arguments, String reason) {
        super(call + "(" + arguments + ") returned " + code + (reason == null ? "" : ": " + reason));
        this.code = code;
        this.call = call;
    }

    /**
     * The call's exception for a result code other than 0: of the subclass for the library's own codes.
     *
     * @param code the result code, not 0
     * @param call the name of the {@code TrovDownloadAPI} method, such as {@code "startTask"}
     * @param arguments its harmless arguments as the message shows them, or ""
     */
    static EngineException of(int code, String call, String arguments) {
        switch (code) {
            case TrovDownloadAPI.DL_ERR_INVALID_ARGUMENT:
                return new InvalidArgumentException(call, arguments);
            case TrovDownloadAPI.DL_ERR_UNSUPPORTED_INFO_KEY:
                return new UnsupportedInfoKeyException(call, arguments);
            default:
                if (SurrogateException.isSurrogates(code)) return new SurrogateException(code, call, arguments);
                return new EngineException(code, call, arguments);
        }
    }

    /**
     * The result code, as the call returned it.
     *
     * @return the code, never 0
     */
    public int code() {
        return code;
    }

    /**
     * The name of the {@code TrovDownloadAPI} method that returned the code.
     *
     * @return the name, such as {@code "getTaskState"}
     */
    public String call() {
        return call;
    }
}
