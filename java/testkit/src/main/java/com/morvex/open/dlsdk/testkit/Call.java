// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.testkit;

/** The seventeen calls of the engine, by the names of their {@code TrovDownloadAPI} methods. */
public enum Call {
    /** {@code init}. */
    INIT("init"),
    /** {@code uninit}. */
    UNINIT("uninit"),
    /** {@code login}. */
    LOGIN("login"),
    /** {@code version}. */
    VERSION("version"),
    /** {@code createP2spTask}. */
    CREATE_P2SP_TASK("createP2spTask"),
    /** {@code startTask}. */
    START_TASK("startTask"),
    /** {@code stopTask}. */
    STOP_TASK("stopTask"),
    /** {@code deleteTask}. */
    DELETE_TASK("deleteTask"),
    /** {@code getTaskState}. */
    GET_TASK_STATE("getTaskState"),
    /** {@code getUnfinishedTask}. */
    GET_UNFINISHED_TASK("getUnfinishedTask"),
    /** {@code getFinishedTask}. */
    GET_FINISHED_TASK("getFinishedTask"),
    /** {@code getTaskInfo}. */
    GET_TASK_INFO("getTaskInfo"),
    /** {@code setConcurrentTaskCount}. */
    SET_CONCURRENT_TASK_COUNT("setConcurrentTaskCount"),
    /** {@code setDownloadSpeedLimit}. */
    SET_DOWNLOAD_SPEED_LIMIT("setDownloadSpeedLimit"),
    /** {@code setUploadSpeedLimit}. */
    SET_UPLOAD_SPEED_LIMIT("setUploadSpeedLimit"),
    /** {@code setUploadSwitch}. */
    SET_UPLOAD_SWITCH("setUploadSwitch"),
    /** {@code setDynamicLinkAcceleration}. */
    SET_DYNAMIC_LINK_ACCELERATION("setDynamicLinkAcceleration");

    private final String methodName;

    Call(String methodName) {
        this.methodName = methodName;
    }

    /**
     * The name of the {@code TrovDownloadAPI} method, as {@code EngineException.call()} gives it.
     *
     * @return the name, such as {@code "startTask"}
     */
    public String methodName() {
        return methodName;
    }
}
