// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import java.io.File;

/**
 * Loads the native library {@code jni_pelorn} and, before it, the engine {@code pelorn} it is linked
 * against, for {@link TrovDownloadAPI}. Nothing of the library's own runs when it is loaded. In order:
 *
 * <ol>
 *   <li>the first folder of {@code java.library.path} that holds the library: the engine beside it, if
 *       there, then the library, each by its full path (LibraryPath);
 *   <li>else the natives of this platform and this API's version on the class path
 *       ({@code META-INF/native/jni_pelorn/<platform>/} with its {@code natives.properties}): extracted
 *       into a per-user cache and loaded from there (ClassPathNatives);
 *   <li>else {@link System#loadLibrary(String)}, so that a class loader's own library lookup still works.
 * </ol>
 *
 * <p>Each class loader that loads the class gets the library: one whose file another class loader of
 * this JVM has loaded takes a link or copy of its own (OtherLoaders). The engine is loaded once per
 * process; a class loader that finds it loaded by another goes on.
 *
 * <p>System properties: {@code jni_pelorn.engine} (the engine's file), {@code jni_pelorn.cache} (the
 * folder the natives are extracted into), {@code jni_pelorn.debug=true} (each step on standard error).
 * A failed load throws {@link UnsatisfiedLinkError} saying what was tried and the likely reason
 * (Messages). The rules, written for users: docs/loading.md.
 */
final class NativeLibrary {
    private NativeLibrary() {}

    static final String LIBRARY = "jni_pelorn";
    static final String ENGINE = "pelorn";
    static final String ENGINE_PROPERTY = "jni_pelorn.engine";
    private static final String DEBUG_PROPERTY = "jni_pelorn.debug";
    private static final boolean DEBUG = Boolean.getBoolean(DEBUG_PROPERTY);

    /**
     * Loads the library and its engine as the class comment says.
     *
     * @throws UnsatisfiedLinkError if the library or the engine cannot be loaded
     */
    static void load() {
        String platform = Platform.current();
        String libraryFile = Platform.libraryFile(platform, LIBRARY);
        String engineFile = Platform.engineFile(platform, ENGINE);
        String searchPath = System.getProperty("java.library.path", "");
        debug("looking for " + libraryFile + " in java.library.path [" + searchPath + "]");
        File folder = LibraryPath.findFolder(searchPath, libraryFile);
        if (folder == null) {
            ClassLoader loader = NativeLibrary.class.getClassLoader();
            if (loader == null) loader = ClassLoader.getSystemClassLoader();
            if (ClassPathNatives.load(loader, platform, libraryFile, engineFile, searchPath)) return;
        }
        LibraryPath.load(folder, platform, libraryFile, engineFile, searchPath);
    }

    /**
     * Loads the engine by its full path. The engine is loaded once per process: where another class
     * loader of this JVM has loaded it, the library binds to that one.
     */
    static void loadEngine(String path) {
        debug("loading the engine " + path);
        try {
            System.load(path);
        } catch (UnsatisfiedLinkError e) {
            if (!OtherLoaders.loadedByAnother(e)) throw e;
            debug("the engine " + path + " is loaded by another class loader of this JVM: going on");
        }
    }

    /** With jni_pelorn.debug=true, one line on standard error. */
    static void debug(String step) {
        if (DEBUG) System.err.println("jni_pelorn: " + step);
    }

    static String oneLine(Throwable e) {
        return String.valueOf(e.getMessage()).replaceAll("\\s*\\R\\s*", " ");
    }

    static UnsatisfiedLinkError failure(String message, Throwable cause) {
        UnsatisfiedLinkError failure = new UnsatisfiedLinkError(message);
        if (cause != null) failure.initCause(cause);
        return failure;
    }
}
