// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import java.io.File;
import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * Loading from a folder of {@code java.library.path}, the engine beside the library first, each by its
 * full path; and, with neither there nor on the class path, through {@link System#loadLibrary(String)},
 * so that a class loader's own library lookup still works.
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

    /** Loads from FOLDER, or through System.loadLibrary when FOLDER is null. */
    static void load(File folder, String platform, String libraryFile, String engineFile, String searchPath) {
        File engine = folder == null ? null : new File(folder, engineFile);
        boolean engineBeside = engine != null && engine.isFile();
        String failed = null;
        String failedFile = libraryFile;
        File library = null;
        boolean loadedElsewhere = false;
        try {
            if (folder == null) {
                failed = libraryFile + " through System.loadLibrary(\"" + NativeLibrary.LIBRARY + "\")";
                NativeLibrary.debug("loading through System.loadLibrary(\"" + NativeLibrary.LIBRARY + "\")");
                System.loadLibrary(NativeLibrary.LIBRARY);
            } else {
                if (engineBeside) {
                    failed = "the engine " + engine.getAbsolutePath() + " before " + libraryFile;
                    failedFile = engineFile;
                    NativeLibrary.loadEngine(engine.getAbsolutePath());
                }
                library = new File(folder, libraryFile);
                failed = library.getAbsolutePath();
                failedFile = libraryFile;
                NativeLibrary.debug("loading " + library.getAbsolutePath());
                try {
                    System.load(library.getAbsolutePath());
                } catch (UnsatisfiedLinkError e) {
                    if (!OtherLoaders.loadedByAnother(e)) throw e;
                    NativeLibrary.debug(library + " is loaded by another class loader of this JVM");
                    loadedElsewhere = true;
                }
            }
        } catch (UnsatisfiedLinkError e) {
            // macOS reports over several lines; one keeps the message short.
            throw NativeLibrary.failure(Messages.libraryPath(libraryFile, engineFile, searchPath, folder, engineBeside,
                                                             failed, failedFile, NativeLibrary.oneLine(e)), e);
        }
        if (loadedElsewhere) loadOwnFile(library.toPath(), platform, libraryFile);
        NativeLibrary.debug("loaded");
    }

    /**
     * Loads a file of this class loader's own, the same as LIBRARY, from a version folder of the cache
     * named for its contents.
     */
    private static void loadOwnFile(Path library, String platform, String libraryFile) {
        long[] crcAndSize;
        try {
            crcAndSize = Contents.crcAndSize(library);
        } catch (IOException e) {
            throw NativeLibrary.failure(Messages.cannot(libraryFile) + ": " + library + " cannot be read: " + e, e);
        }
        String key = ApiVersion.VERSION + "-" + platform + "-" + String.format("%08x%08x", crcAndSize[0], crcAndSize[1]);
        List<Messages.Tried> tried = new ArrayList<Messages.Tried>();
        UnsatisfiedLinkError lastError = null;
        for (Cache cache : Cache.folders(key)) {
            try {
                OtherLoaders.load(cache, library, crcAndSize);
                return;
            } catch (Cache.Unusable e) {
                NativeLibrary.debug("cannot use " + cache.dir + ": " + e.getMessage());
                tried.add(new Messages.Tried(cache.dir, e.getMessage(), e.noexec, e.readOnly));
            } catch (UnsatisfiedLinkError e) {
                String why = cache.whyNotMapped(e);
                if (why == null) {
                    throw NativeLibrary.failure(Messages.cannot(libraryFile) + ": " + NativeLibrary.oneLine(e), e);
                }
                NativeLibrary.debug("cannot use " + cache.dir + ": " + why);
                tried.add(new Messages.Tried(cache.dir, why, true, false));
                lastError = e;
            }
        }
        throw NativeLibrary.failure(Messages.noFileOfItsOwn(libraryFile, library, tried), lastError);
    }
}
