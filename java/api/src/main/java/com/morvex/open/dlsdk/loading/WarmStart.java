// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;

/**
 * The warm start: the library this API was released with (RecordedLibraries: its size, CRC-32 and
 * SHA-256, and so the name of its cache folder) is already in the cache, this user's alone and
 * unchanged, and is loaded from there without opening a jar or asking a class loader for a resource,
 * each of which costs a JVM that has compiled nothing some milliseconds. Where it is not (a first start,
 * a copy changed or another user's, a build that recorded no library for this platform, a folder the
 * system will not load from), the class path is read as on a cold start, which says what went wrong.
 *
 * <p>The engine comes from jni_pelorn.engine, else a folder of java.library.path, else the system's own
 * search: an engine in a jar beside the library is extracted with it into a folder of another name, which
 * only the class path leads to.
 */
final class WarmStart {
    private WarmStart() {}

    /** Fields of a record of RecordedLibraries. */
    private static final int PLATFORM = 0;
    private static final int FOLDER = 1;
    private static final int SIZE = 2;
    private static final int CRC = 3;
    static final int SHA256 = 4;

    /** The record of the platform's library, or null where these classes were built with none. */
    static String[] record(String platform) {
        for (String[] r : RecordedLibraries.LIBRARIES) {
            if (r[PLATFORM].equals(platform)) return r;
        }
        return null;
    }

    /** The name of the cache folder a record gives: that of its natives jar's files. */
    static String folder(String[] record) {
        return record[FOLDER];
    }

    /** The CRC-32 and size a record gives. */
    static long[] crcAndSize(String[] record) {
        return new long[] {Long.parseLong(record[CRC], 16), Long.parseLong(record[SIZE])};
    }

    /** Loads the recorded library from the cache where it is there, unchanged; false where it is not. */
    static boolean load(Attempt a) {
        String[] record = record(a.platform);
        if (record == null) return false;
        String property = System.getProperty(Natives.ENGINE_PROPERTY, "");
        File engine = null;
        if (!property.isEmpty()) {
            engine = new File(property).getAbsoluteFile();
            if (!engine.isFile()) return false;
        } else {
            File folder = LibraryPath.findFolder(a.searchPath, a.engineFile);
            if (folder != null) engine = new File(folder, a.engineFile);
        }
        long[] crcAndSize = crcAndSize(record);
        // A scratch record: the folders passed over here are told by the cold start, if one follows.
        Attempt scratch = new Attempt(a.platform, a.libraryFile, a.engineFile, a.searchPath);
        for (Cache cache : Cache.folders(scratch, folder(record))) {
            Path file = cache.dir.resolve(a.libraryFile);
            if (!intact(cache, file, crcAndSize)) continue;
            a.step("warm start: " + file + " is this release's library (size and CRC-32), this user's alone");
            return loadFrom(a, cache, file, engine, crcAndSize);
        }
        Natives.debug("no warm start: this release's library is in no cache folder as it was written");
        return false;
    }

    /** Whether FILE is there, is this user's alone in folders that are too, and holds the recorded library. */
    private static boolean intact(Cache cache, Path file, long[] crcAndSize) {
        try {
            if (!Files.isRegularFile(file, LinkOption.NOFOLLOW_LINKS)) return false;
            cache.checkFolders();
            cache.checkFile(file);
            return Contents.matches(file, crcAndSize);
        } catch (Cache.Unusable | IOException e) {
            Natives.debug("no warm start from " + cache.dir + ": " + e.getMessage());
            return false;
        }
    }

    /** Loads the engine (where one is named or found) and FILE; false where the system refuses either. */
    private static boolean loadFrom(Attempt a, Cache cache, Path file, File engine, long[] crcAndSize) {
        try {
            // An engine the surrogate would serve refuses a warm start: its folder comes from the class path.
            if (engine != null) Natives.loadEngine(EngineFile.of(a, engine, null, null).path);
            OtherLoaders.loadOrOwn(a, cache, file, crcAndSize);
            return true;
        } catch (UnsatisfiedLinkError | Cache.Unusable e) {
            Natives.debug("no warm start: " + Natives.oneLine(e.getMessage()) + "; reading the class path");
            return false;
        }
    }
}
