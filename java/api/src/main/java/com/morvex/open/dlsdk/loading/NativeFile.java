// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.io.IOException;
import java.net.URL;
import java.nio.file.Path;

/**
 * A file of the natives to extract: its name, where to read it, its SHA-256 (from the descriptor), and
 * the CRC-32 and size of what the class path holds, which a cached copy is compared with.
 */
final class NativeFile {
    final String name;
    final URL url;
    final String sha256;
    private long[] crcAndSize;

    /** CRC_AND_SIZE: as the jar entry records them, or null to find them when first asked. */
    NativeFile(String name, URL url, String sha256, long[] crcAndSize) {
        this.name = name;
        this.url = url;
        this.sha256 = sha256;
        this.crcAndSize = crcAndSize;
    }

    /** A file no descriptor lists (an engine in a jar of its own): its SHA-256 read from it. */
    static NativeFile unlisted(String name, URL url) throws IOException {
        return new NativeFile(name, url, Contents.sha256(url), null);
    }

    /** The CRC-32 and size of what the class path holds, read through when the jar entry gave none. */
    long[] crcAndSize() throws IOException {
        if (crcAndSize == null) crcAndSize = Contents.crcAndSize(url);
        return crcAndSize;
    }

    /** Whether FILE holds what the class path holds: the same size and CRC-32. */
    boolean sameAs(Path file) throws IOException {
        return Contents.matches(file, crcAndSize());
    }
}
