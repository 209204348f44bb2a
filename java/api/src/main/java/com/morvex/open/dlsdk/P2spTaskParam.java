// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

/**
 * Parameters of {@code TrovDownloadAPI.createP2spTask}. The native side reads the three fields by name
 * and type on every call; a null text reaches the engine as a null pointer.
 */
public class P2spTaskParam {
    /** Folder the download is saved in. */
    public String savePath;
    /** File name the download is saved under. */
    public String saveName;
    /** Address to download from. */
    public String url;

    /** Creates a parameter object with null texts. */
    public P2spTaskParam() {}

    /**
     * Creates a parameter object with the given values.
     *
     * @param savePath folder the download is saved in, or null
     * @param saveName file name of the download, or null
     * @param url address to download from, or null
     */
    public P2spTaskParam(String savePath, String saveName, String url) {
        this.savePath = savePath;
        this.saveName = saveName;
        this.url = url;
    }
}
