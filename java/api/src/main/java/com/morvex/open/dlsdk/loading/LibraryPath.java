// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.io.File;
import java.io.IOException;
import java.nio.file.Path;

/**
 * Loading from a folder of {@code java.library.path}, the engine first (beside the library, else named by
 * jni_pelorn.engine, else in another folder of the path), each by its full path; and, with neither there
 * nor on the class path, through {@link System#loadLibrary(String)}, so that a class loader's own library
 * lookup still works.
 */
final class LibraryPath {
    private LibraryPath() {}

    /** The first folder of {@code searchPath} that holds a file {@code file}, or null. */
    static File findFolder(String searchPath, String file) {
        // Split by hand: a pattern compiled in a JVM that has compiled nothing yet costs milliseconds.
        for (int start = 0, end; start <= searchPath.length(); start = end + 1) {
            end = searchPath.indexOf(File.pathSeparatorChar, start);
            if (end < 0) end = searchPath.length();
            // new File("", name) would be name at the root of the file system: an empty entry names nothing.
            if (end == start) continue;
            File folder = new File(searchPath.substring(start, end));
            if (folder.isDirectory() && new File(folder, file).isFile()) return folder.getAbsoluteFile();
        }
        return null;
    }

    /** Loads from the attempt's folder, or through System.loadLibrary where it found none. */
    static void load(Attempt a) {
        File folder = a.folder;
        File beside = folder == null ? null : new File(folder, a.engineFile);
        a.engineBeside = beside != null && beside.isFile();
        // The engine beside the library, else the one jni_pelorn.engine names, else one in a folder of
        // java.library.path; loaded in process or through the surrogate of the library's folder (EngineFile).
        EngineFile engine = null;
        if (folder != null) {
            File file = a.engineBeside ? beside : Natives.namedEngine(a, "");
            File holder = file == null ? findFolder(a.searchPath, a.engineFile) : null;
            if (holder != null) file = new File(holder, a.engineFile);
            if (file != null) engine = EngineFile.of(a, file, new File(folder, a.libraryFile), Surrogate.beside(folder));
        }
        File library = null;
        boolean loadedElsewhere = false;
        try {
            if (folder == null) {
                a.loading(a.libraryFile + " through System.loadLibrary(\"" + Natives.LIBRARY + "\")", a.libraryFile);
                a.step("loading through System.loadLibrary(\"" + Natives.LIBRARY + "\")");
                System.loadLibrary(Natives.LIBRARY);
            } else {
                if (engine != null) {
                    a.loading(engine.words + " before " + a.libraryFile, a.engineFile);
                    Natives.loadEngine(engine.path);
                }
                library = new File(folder, a.libraryFile);
                a.loading(library.getAbsolutePath(), a.libraryFile);
                a.step("loading " + library.getAbsolutePath());
                try {
                    System.load(library.getAbsolutePath());
                } catch (UnsatisfiedLinkError e) {
                    if (!OtherLoaders.loadedByAnother(e)) throw e;
                    Natives.debug(library + " is loaded by another class loader of this JVM");
                    loadedElsewhere = true;
                }
            }
        } catch (UnsatisfiedLinkError e) {
            throw Natives.failure(Messages.libraryPath(a, Natives.oneLine(e)), e);
        }
        if (loadedElsewhere) loadOwnFile(a, library.toPath());
        Natives.debug("loaded");
    }

    /**
     * Loads a file of this class loader's own, the same as LIBRARY, from a version folder of the cache
     * named for its contents.
     */
    private static void loadOwnFile(Attempt a, Path library) {
        a.loadedElsewhere = library;
        long[] crcAndSize;
        try {
            crcAndSize = Contents.crcAndSize(library);
        } catch (IOException e) {
            throw Natives.failure(Messages.cannot(a.libraryFile) + ": " + library + " cannot be read: " + e, e);
        }
        String key = ApiVersion.VERSION + "-" + a.platform + "-" + String.format("%08x%08x", crcAndSize[0], crcAndSize[1]);
        for (Cache cache : Cache.folders(a, key)) {
            try {
                OtherLoaders.load(cache, library, crcAndSize);
                return;
            } catch (Cache.Unusable e) {
                a.tried(cache.dir, e.getMessage(), e.kind);
            } catch (UnsatisfiedLinkError e) {
                String why = cache.whyNotMapped(e);
                if (why == null) {
                    throw Natives.failure(Messages.cannot(a.libraryFile) + ": " + Natives.oneLine(e), e);
                }
                a.tried(cache.dir, why, Attempt.Kind.NOEXEC);
                a.lastRefusal = e;
            }
        }
        throw Natives.failure(Messages.noFileOfItsOwn(a), a.lastRefusal);
    }
}
