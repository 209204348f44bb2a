// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import com.morvex.open.dlsdk.loading.Natives;

/**
 * Java access to the download engine {@code pelorn}, through the native library {@code jni_pelorn}.
 *
 * <p>Each method calls exactly one engine function once, on the calling thread, and returns an int result
 * code: {@link #OK} (0) on success, {@link #DL_ERR_INVALID_ARGUMENT} or {@link
 * #DL_ERR_UNSUPPORTED_INFO_KEY} from the native side itself (the engine is then not called), or any other
 * value as the engine returned it. The native side keeps no state: it never checks whether {@link
 * #init(InitParam)} has run, and calls from several threads reach the engine concurrently.
 *
 * <p>Holders and parameter objects may be of any class that declares a non-static field of the name and
 * type used here; fields are looked up on the object's runtime class on every call. If such a field is
 * missing, the JVM's {@link NoSuchFieldError} is thrown in the caller instead of a result being returned.
 *
 * <p><b>Loading.</b> The first use of the class loads the native library and the engine: from the first
 * folder of {@code java.library.path} that holds the library, else from the natives jar of this platform
 * on the class path, else through {@link System#loadLibrary(String)}. Loading runs no code of the
 * library's own. If it fails, {@link UnsatisfiedLinkError} is thrown, saying what was tried and the likely
 * reason; every later use of the class then throws {@link NoClassDefFoundError}. The whole lookup, its
 * system properties and its messages: docs/loading.md.
 *
 * <p>Texts go to the engine as the JVM's modified UTF-8 (U+0000 as the bytes C0 80, a character outside
 * the Basic Multilingual Plane as two three-byte sequences). Engine texts come back as Java Strings;
 * bytes that are not valid UTF-8 become U+FFFD.
 */
public final class TrovDownloadAPI {
    static {
        Natives.load();
    }

    /** Success. */
    public static final int OK = 0;
    /**
     * A required reference argument is null: the engine was not called and nothing was written. Also
     * returned when the JVM could not hand out what the call needs (its exception, such as {@code
     * OutOfMemoryError} or {@code NoSuchFieldError}, is then thrown in the caller), and by {@link
     * #getTaskInfo} when native memory ran out while its text was made (no exception; the holder keeps
     * its value).
     */
    public static final int DL_ERR_INVALID_ARGUMENT = 9112;
    /** {@link #getTaskInfo} was given a key other than the four {@code INFO_KEY_*} values. */
    public static final int DL_ERR_UNSUPPORTED_INFO_KEY = 9505;

    /** Info key of a task's URL: {@code {"url":"..."}}. */
    public static final String INFO_KEY_URL = "url";
    /** Info key of a task's save path: {@code {"save_path":"..."}}. */
    public static final String INFO_KEY_SAVE_PATH = "save_path";
    /** Info key of a task's save name: {@code {"save_name":"..."}}. */
    public static final String INFO_KEY_SAVE_NAME = "save_name";
    /**
     * Info key of a task's four traffic counters, as unsigned decimal numbers: {@code
     * {"dcdn_size":N,"origin_size":N,"p2p_size":N,"p2s_size":N}}.
     */
    public static final String INFO_KEY_TRAFFIC = "traffic";

    private TrovDownloadAPI() {}

    /**
     * Starts the engine ({@code trov_dl_init}). Each null text of the parameter reaches the engine as a
     * null pointer; {@code saveTasks} passes as 0 when it is 0, else as 1.
     *
     * @param param the engine's parameters; required
     * @return the engine's code, or {@link #DL_ERR_INVALID_ARGUMENT} when {@code param} is null
     */
    public static native int init(InitParam param);

    /**
     * Shuts the engine down ({@code trov_dl_uninit}).
     *
     * @return the engine's code
     */
    public static native int uninit();

    /**
     * Logs in ({@code trov_dl_login}): hands the engine one text and receives its answer.
     *
     * @param text the login text; null reaches the engine as a null pointer
     * @param answer receives the engine's answer text on success only; required
     * @return the engine's code, or {@link #DL_ERR_INVALID_ARGUMENT} when {@code answer} is null
     */
    public static native int login(String text, StringHolder answer);

    /**
     * Reads the engine's version text ({@code trov_dl_version}).
     *
     * @param version receives the text on success only; required
     * @return the engine's code, or {@link #DL_ERR_INVALID_ARGUMENT} when {@code version} is null
     */
    public static native int version(StringHolder version);

    /**
     * Creates a P2SP download task ({@code trov_dl_create_p2sp_task}). Null texts of the parameter reach
     * the engine as null pointers.
     *
     * @param param save path, save name and URL of the task; required
     * @param taskId receives the task id after every engine call, also on failure: 0 when the engine
     *     wrote none; required
     * @return the engine's code, or {@link #DL_ERR_INVALID_ARGUMENT} when an argument is null
     */
    public static native int createP2spTask(P2spTaskParam param, LongHolder taskId);

    /**
     * Starts a task ({@code trov_dl_start_task}).
     *
     * @param taskId the engine's task id, passed bit for bit
     * @return the engine's code
     */
    public static native int startTask(long taskId);

    /**
     * Stops a task ({@code trov_dl_stop_task}).
     *
     * @param taskId the engine's task id, passed bit for bit
     * @return the engine's code
     */
    public static native int stopTask(long taskId);

    /**
     * Deletes a task ({@code trov_dl_delete_task}).
     *
     * @param taskId the engine's task id, passed bit for bit
     * @param deleteFiles passed to the engine as 1 when true, 0 when false
     * @return the engine's code
     */
    public static native int deleteTask(long taskId, boolean deleteFiles);

    /**
     * Reads a task's progress ({@code trov_dl_get_task_state}).
     *
     * @param taskId the engine's task id, passed bit for bit
     * @param state receives the six values on success only; left as it was on failure; required
     * @return the engine's code, or {@link #DL_ERR_INVALID_ARGUMENT} when {@code state} is null
     */
    public static native int getTaskState(long taskId, TaskState state);

    /**
     * Lists the ids of unfinished tasks ({@code trov_dl_get_unfinished_tasks}). The engine writes at
     * most {@code ids.length} ids into {@code ids}; without an array the call only counts.
     *
     * @param ids receives the ids, or null for a pure count query
     * @param count receives the engine's count after every engine call, also on failure (the array's
     *     length, or 0, when the engine left it alone); required
     * @return the engine's code, or {@link #DL_ERR_INVALID_ARGUMENT} when {@code count} is null
     */
    public static native int getUnfinishedTask(long[] ids, IntHolder count);

    /**
     * Lists the ids of finished tasks ({@code trov_dl_get_finished_tasks}); works like {@link
     * #getUnfinishedTask}.
     *
     * @param ids receives the ids, or null for a pure count query
     * @param count receives the engine's count after every engine call, also on failure; required
     * @return the engine's code, or {@link #DL_ERR_INVALID_ARGUMENT} when {@code count} is null
     */
    public static native int getFinishedTask(long[] ids, IntHolder count);

    /**
     * Reads one item of task information as a compact JSON text ({@code trov_dl_get_task_info}). The key
     * must equal one of the {@code INFO_KEY_*} values exactly; any other key is refused without calling
     * the engine.
     *
     * @param taskId the engine's task id, passed bit for bit
     * @param key one of {@link #INFO_KEY_URL}, {@link #INFO_KEY_SAVE_PATH}, {@link #INFO_KEY_SAVE_NAME},
     *     {@link #INFO_KEY_TRAFFIC}; required
     * @param info receives the JSON text: for the text keys on success only, for {@link
     *     #INFO_KEY_TRAFFIC} after every engine call (counters 0 where the engine wrote none), unless
     *     native memory ran out while the text was made; required
     * @return the engine's code, {@link #DL_ERR_INVALID_ARGUMENT} when {@code key} or {@code info} is
     *     null or when native memory ran out while the text was made (then {@code info} keeps its value,
     *     for {@link #INFO_KEY_TRAFFIC} too, and no exception is thrown: the call may be repeated), or
     *     {@link #DL_ERR_UNSUPPORTED_INFO_KEY} for an unknown key
     */
    public static native int getTaskInfo(long taskId, String key, StringHolder info);

    /**
     * Sets how many tasks the engine runs at once ({@code trov_dl_set_concurrent_task_count}).
     *
     * @param count passed unchanged
     * @return the engine's code
     */
    public static native int setConcurrentTaskCount(int count);

    /**
     * Sets the download speed limit ({@code trov_dl_set_download_speed_limit}).
     *
     * @param limit passed unchanged, in the engine's unit
     * @return the engine's code
     */
    public static native int setDownloadSpeedLimit(int limit);

    /**
     * Sets the upload speed limit ({@code trov_dl_set_upload_speed_limit}).
     *
     * @param limit passed unchanged, in the engine's unit
     * @return the engine's code
     */
    public static native int setUploadSpeedLimit(int limit);

    /**
     * Sets the upload switch ({@code trov_dl_set_upload_switch}).
     *
     * @param value passed unchanged (not reduced to 0 or 1)
     * @return the engine's code
     */
    public static native int setUploadSwitch(int value);

    /**
     * Turns dynamic link acceleration on or off ({@code trov_dl_set_dynamic_link_acceleration}).
     *
     * @param enabled passed as 1 when true, 0 when false
     * @return the engine's code
     */
    public static native int setDynamicLinkAcceleration(boolean enabled);
}
