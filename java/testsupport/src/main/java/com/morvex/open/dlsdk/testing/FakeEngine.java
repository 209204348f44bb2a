// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.testing;

/**
 * Java access to the stand-in engine's test face, for JVM tests only (library {@code
 * pelorn_testface_jni}). Scripts and records belong to the calling thread: after {@link #begin()}, every
 * engine call that thread makes answers with the scripted result (0 when none was scripted), writes only
 * the scripted outputs, and is recorded. Other threads, and this one after {@link #end()}, drive the
 * simulated engine.
 */
public final class FakeEngine {
    /** The engine functions, in the order of the test face's function enumeration. */
    public enum Fn {
        /** {@code trov_dl_init} */
        INIT,
        /** {@code trov_dl_uninit} */
        UNINIT,
        /** {@code trov_dl_login} */
        LOGIN,
        /** {@code trov_dl_version} */
        VERSION,
        /** {@code trov_dl_create_p2sp_task} */
        CREATE_P2SP_TASK,
        /** {@code trov_dl_start_task} */
        START_TASK,
        /** {@code trov_dl_stop_task} */
        STOP_TASK,
        /** {@code trov_dl_delete_task} */
        DELETE_TASK,
        /** {@code trov_dl_get_task_state} */
        GET_TASK_STATE,
        /** {@code trov_dl_get_unfinished_tasks} */
        GET_UNFINISHED_TASKS,
        /** {@code trov_dl_get_finished_tasks} */
        GET_FINISHED_TASKS,
        /** {@code trov_dl_get_task_info} */
        GET_TASK_INFO,
        /** {@code trov_dl_set_concurrent_task_count} */
        SET_CONCURRENT_TASK_COUNT,
        /** {@code trov_dl_set_download_speed_limit} */
        SET_DOWNLOAD_SPEED_LIMIT,
        /** {@code trov_dl_set_upload_speed_limit} */
        SET_UPLOAD_SPEED_LIMIT,
        /** {@code trov_dl_set_upload_switch} */
        SET_UPLOAD_SWITCH,
        /** {@code trov_dl_set_dynamic_link_acceleration} */
        SET_DYNAMIC_LINK_ACCELERATION
    }

    static {
        Api.load();
        System.loadLibrary("pelorn_testface_jni");
        if (nativeFnCount() != Fn.values().length) {
            throw new IllegalStateException("FakeEngine.Fn does not match the test face's function list");
        }
    }

    private FakeEngine() {}

    /** Puts the calling thread into scripted mode with an empty script and no records. */
    public static native void begin();

    /** Returns the calling thread to the simulated engine, dropping its script and records. */
    public static native void end();

    /**
     * Scripts the result code of a function.
     *
     * @param fn the function
     * @param code its result from now on
     */
    public static void setResult(Fn fn, int code) {
        nativeSetResult(fn.ordinal(), code);
    }

    /**
     * Scripts the bytes a function copies, as they are, to the start of its output buffer (login,
     * version, or the value buffer of a text key of get_task_info).
     *
     * @param fn the function
     * @param bytes the bytes, no terminator added
     */
    public static void setOutputBytes(Fn fn, byte[] bytes) {
        nativeSetOutputBytes(fn.ordinal(), bytes);
    }

    /**
     * Scripts what a function leaves in its in/out length or count (version, get_task_info, the two
     * list functions). Without it, the value is left as it came in.
     *
     * @param fn the function
     * @param value the length or count
     */
    public static void setOutputLength(Fn fn, long value) {
        nativeSetOutputLength(fn.ordinal(), value);
    }

    /**
     * Scripts the id that create_p2sp_task writes. Without it, nothing is written.
     *
     * @param taskId the id
     */
    public static native void setOutputTaskId(long taskId);

    /**
     * Scripts the record that get_task_state copies out. Without it, nothing is written.
     *
     * @param speed speed
     * @param totalSize total size
     * @param downloadedSize downloaded size
     * @param stateCode the state code's byte
     * @param taskErrCode task error code
     * @param taskTokenErr task token error
     */
    public static native void setOutputState(long speed, long totalSize, long downloadedSize, byte stateCode,
                                             int taskErrCode, int taskTokenErr);

    /**
     * Scripts the traffic record that get_task_info copies out for the key "traffic"; the longs are the
     * unsigned counters' bit patterns. Without it, nothing is written.
     *
     * @param originSize origin counter
     * @param p2pSize P2P counter
     * @param p2sSize P2S counter
     * @param dcdnSize DCDN counter
     */
    public static native void setOutputTraffic(long originSize, long p2pSize, long p2sSize, long dcdnSize);

    /**
     * Scripts the ids a list function writes into its buffer (never more than the count on entry).
     *
     * @param fn {@link Fn#GET_UNFINISHED_TASKS} or {@link Fn#GET_FINISHED_TASKS}
     * @param ids the ids
     */
    public static void setOutputIds(Fn fn, long... ids) {
        nativeSetOutputIds(fn.ordinal(), ids);
    }

    /**
     * Sets how the simulated engine's clock runs, for the whole process and every thread. Switching keeps
     * the clock's reading, so it never goes back.
     *
     * @param manual true: it stands still but for {@link #simAdvanceMillis(long)}; false (the default): it
     *     follows the system's steady clock, plus everything advanced so far
     */
    public static native void simManualClock(boolean manual);

    /**
     * Moves the simulated engine's clock forward, in either setting; its downloads advance with it.
     *
     * @param ms milliseconds, not negative
     */
    public static native void simAdvanceMillis(long ms);

    /**
     * How many times a function was called since {@link #begin()}.
     *
     * @param fn the function
     * @return the number of calls
     */
    public static int callCount(Fn fn) {
        return nativeCallCount(fn.ordinal());
    }

    /**
     * The bytes of a string argument of a function's last call, up to its NUL: init 0..2 (app id, app
     * version, config path), login 0, create_p2sp_task 0..2 (save path, save name, URL), get_task_info 0
     * (key).
     *
     * @param fn the function
     * @param idx the argument's index
     * @return the bytes, or null when the engine received a null pointer
     * @throws IllegalStateException when there was no such call or argument
     */
    public static byte[] lastString(Fn fn, int idx) {
        return nativeLastString(fn.ordinal(), idx);
    }

    /**
     * The task id of a function's last call.
     *
     * @param fn the function
     * @return the id as the engine received it
     */
    public static long lastTaskId(Fn fn) {
        return nativeLastTaskId(fn.ordinal());
    }

    /**
     * The integer argument of a function's last call: a setter's value, delete_task's flag, init's
     * save_tasks, a list function's count on entry, the length on entry of version and get_task_info.
     *
     * @param fn the function
     * @return the value as the engine received it
     */
    public static long lastInt(Fn fn) {
        return nativeLastInt(fn.ordinal());
    }

    /**
     * Whether the buffer or record pointer of a function's last call was null.
     *
     * @param fn the function
     * @return 1 when it was null, else 0
     */
    public static int lastBufferNull(Fn fn) {
        return nativeLastBufferNull(fn.ordinal());
    }

    /**
     * Whether every byte of the output area of a function's last call was zero on entry.
     *
     * @param fn the function
     * @return 1 when it was all zero, else 0
     */
    public static int lastAreaZeroed(Fn fn) {
        return nativeLastAreaZeroed(fn.ordinal());
    }

    private static native int nativeFnCount();

    private static native void nativeSetResult(int fn, int code);

    private static native void nativeSetOutputBytes(int fn, byte[] bytes);

    private static native void nativeSetOutputLength(int fn, long value);

    private static native void nativeSetOutputIds(int fn, long[] ids);

    private static native int nativeCallCount(int fn);

    private static native byte[] nativeLastString(int fn, int idx);

    private static native long nativeLastTaskId(int fn);

    private static native long nativeLastInt(int fn);

    private static native int nativeLastBufferNull(int fn);

    private static native int nativeLastAreaZeroed(int fn);
}
