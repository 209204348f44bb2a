// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.io.IOException;
import java.net.URL;
import java.nio.file.Path;

/**
 * A file of the natives to extract: its name, where to read it, its SHA-256 (from the descriptor), and
 * the CRC-32 and size of what the class path holds, which a cached copy is compared with. For the
 * library this API was released with (its SHA-256 the one RecordedLibraries gives), the CRC-32 and size
 * are those recorded, and what is extracted is checked against them; any other file is checked against
 * the descriptor's SHA-256.
 */
final class NativeFile {
    final String name;
    final URL url;
    final String sha256;
    private long[] crcAndSize;
    /** Whether CRC_AND_SIZE are those this API recorded for its library. */
    final boolean recorded;

    /** CRC_AND_SIZE: as the jar entry records them, or null to find them when first asked. */
    NativeFile(String name, URL url, String sha256, long[] crcAndSize) {
        this(name, url, sha256, crcAndSize, false);
    }

    private NativeFile(String name, URL url, String sha256, long[] crcAndSize, boolean recorded) {
        this.name = name;
        this.url = url;
        this.sha256 = sha256;
        this.crcAndSize = crcAndSize;
        this.recorded = recorded;
    }

    /** This file with the CRC-32 and size of RECORD where it is the library recorded there; else itself. */
    NativeFile asRecorded(String[] record) {
        if (record == null || !record[WarmStart.SHA256].equals(sha256)) return this;
        return new NativeFile(name, url, sha256, WarmStart.crcAndSize(record), true);
    }

    /** The same file under another NAME: a file of a sub-folder of the natives, by its own name. */
    NativeFile named(String name) {
        return new NativeFile(name, url, sha256, crcAndSize, recorded);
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
