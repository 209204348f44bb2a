// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

/**
 * Parameters of {@code TrovDownloadAPI.init}. The native side reads the four fields by name and type
 * on every call; any of the three texts may be null.
 */
public class InitParam {
    /** Application id, passed to the engine as modified UTF-8, or as a null pointer when null. */
    public String appId;
    /** Application version, passed like {@link #appId}. */
    public String appVersion;
    /** Path of the engine's configuration, passed like {@link #appId}. */
    public String cfgPath;
    /** Whether the engine saves its tasks: 0 passes 0, any other value passes 1. */
    public int saveTasks;

    /** Creates a parameter object with null texts and {@code saveTasks} 0. */
    public InitParam() {}

    /**
     * Creates a parameter object with the given values.
     *
     * @param appId application id, or null
     * @param appVersion application version, or null
     * @param cfgPath configuration path, or null
     * @param saveTasks 0 to not save tasks, any other value to save them
     */
    public InitParam(String appId, String appVersion, String cfgPath, int saveTasks) {
        this.appId = appId;
        this.appVersion = appVersion;
        this.cfgPath = cfgPath;
        this.saveTasks = saveTasks;
    }
}
