// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.testing;

/**
 * The bridge's entry points that take objects, callable with objects of any class (tests only). Each
 * method calls the entry point of the same name in {@code jni_pelorn} directly from native code, with
 * this class as the (unused) receiver, so a test can hand over holders and parameters of other classes,
 * including classes that lack a field.
 */
public final class UntypedApi {
    static {
        Api.load();
        System.loadLibrary("pelorn_testface_jni");
    }

    private UntypedApi() {}

    /**
     * The entry point of {@code init}.
     *
     * @param param any object
     * @return the entry point's result
     */
    public static native int init(Object param);

    /**
     * The entry point of {@code login}.
     *
     * @param text the login text
     * @param holder any object
     * @return the entry point's result
     */
    public static native int login(String text, Object holder);

    /**
     * The entry point of {@code version}.
     *
     * @param holder any object
     * @return the entry point's result
     */
    public static native int version(Object holder);

    /**
     * The entry point of {@code createP2spTask}.
     *
     * @param param any object
     * @param holder any object
     * @return the entry point's result
     */
    public static native int createP2spTask(Object param, Object holder);

    /**
     * The entry point of {@code getTaskState}.
     *
     * @param taskId task id
     * @param state any object
     * @return the entry point's result
     */
    public static native int getTaskState(long taskId, Object state);

    /**
     * The entry point of {@code getUnfinishedTask}.
     *
     * @param ids id buffer or null
     * @param holder any object
     * @return the entry point's result
     */
    public static native int getUnfinishedTask(long[] ids, Object holder);

    /**
     * The entry point of {@code getFinishedTask}.
     *
     * @param ids id buffer or null
     * @param holder any object
     * @return the entry point's result
     */
    public static native int getFinishedTask(long[] ids, Object holder);

    /**
     * The entry point of {@code getTaskInfo}.
     *
     * @param taskId task id
     * @param key info key
     * @param holder any object
     * @return the entry point's result
     */
    public static native int getTaskInfo(long taskId, String key, Object holder);
}
