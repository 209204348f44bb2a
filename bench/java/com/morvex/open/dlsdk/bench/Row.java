// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

/** The rows of the benchmark: the seventeen methods, getTaskInfo once per kind of key. */
public enum Row {
    INIT("init", false),
    UNINIT("uninit", true),
    LOGIN("login", false),
    VERSION("version", false),
    CREATE_P2SP_TASK("createP2spTask", false),
    START_TASK("startTask", true),
    STOP_TASK("stopTask", true),
    DELETE_TASK("deleteTask", true),
    GET_TASK_STATE("getTaskState", false),
    GET_UNFINISHED_TASK("getUnfinishedTask", false),
    GET_FINISHED_TASK("getFinishedTask", false),
    GET_TASK_INFO_URL("getTaskInfo url", false),
    GET_TASK_INFO_TRAFFIC("getTaskInfo traffic", false),
    SET_CONCURRENT_TASK_COUNT("setConcurrentTaskCount", true),
    SET_DOWNLOAD_SPEED_LIMIT("setDownloadSpeedLimit", true),
    SET_UPLOAD_SPEED_LIMIT("setUploadSpeedLimit", true),
    SET_UPLOAD_SWITCH("setUploadSwitch", true),
    SET_DYNAMIC_LINK_ACCELERATION("setDynamicLinkAcceleration", true);

    /** As printed. */
    public final String label;
    /** No reference argument: the call is one engine call and no JNI function. */
    public final boolean scalar;

    Row(String label, boolean scalar) {
        this.label = label;
        this.scalar = scalar;
    }

    /** The row with this label, or with this enum name. */
    public static Row byLabel(String s) {
        for (Row r : values()) {
            if (r.label.equals(s) || r.name().equals(s)) return r;
        }
        throw new IllegalArgumentException("no row " + s);
    }
}
