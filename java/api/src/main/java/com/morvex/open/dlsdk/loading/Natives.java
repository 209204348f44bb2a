// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.io.File;
import java.util.ServiceConfigurationError;

/**
 * Loads the native library {@code jni_pelorn} and, before it, the engine {@code pelorn} it is linked
 * against, for {@code com.morvex.open.dlsdk.TrovDownloadAPI}. Nothing of the library's own runs when it
 * is loaded. In order:
 *
 * <ol>
 *   <li>the first folder of {@code java.library.path} that holds the library: the engine beside it, if
 *       there, then the library, each by its full path (LibraryPath);
 *   <li>else the library this API was released with, already in the per-user cache, this user's alone
 *       and unchanged: loaded from there, opening no jar (WarmStart);
 *   <li>else the natives of this platform and this API's version on the class path
 *       ({@code META-INF/native/jni_pelorn/<platform>/} with its {@code natives.properties}): extracted
 *       into a per-user cache and loaded from there (ClassPathNatives);
 *   <li>else {@link System#loadLibrary(String)}, so that a class loader's own library lookup still works.
 * </ol>
 *
 * <p>Whichever way the engine is found, its header is read first (EngineFile): an engine of another
 * architecture is never loaded; where the platform has a surrogate for it (the 32-bit engine of a 64-bit
 * JVM on Windows x64), the surrogate is loaded in its place from a folder of the cache (Surrogate).
 *
 * <p>Each class loader that loads the class gets the library: one whose file another class loader of
 * this JVM has loaded takes a link or copy of its own (OtherLoaders). The engine is loaded once per
 * process; a class loader that finds it loaded by another goes on.
 *
 * <p>System properties: {@code jni_pelorn.engine} (the engine's file), {@code jni_pelorn.cache} (the
 * folder the natives are extracted into), {@code jni_pelorn.debug=true} (each step on standard error).
 * Whatever fails ends in an {@link UnsatisfiedLinkError} saying what was tried and the likely reason,
 * written from the record of the attempt (Attempt, Messages). The rules, written for users:
 * docs/loading.md.
 *
 * <p>The package is the API's loader alone: the module exports it to no one.
 */
public final class Natives {
    private Natives() {}

    /** The class the library's entry points belong to. */
    static final String API = "com.morvex.open.dlsdk.TrovDownloadAPI";
    static final String LIBRARY = "jni_pelorn";
    static final String ENGINE = "pelorn";
    static final String ENGINE_PROPERTY = "jni_pelorn.engine";
    private static final boolean DEBUG = Boolean.getBoolean("jni_pelorn.debug");
    private static boolean loaded;

    /**
     * Loads the library and its engine for the class loader of this class, once; later calls return.
     *
     * @throws UnsatisfiedLinkError if the library or the engine cannot be loaded, saying what was tried
     */
    public static synchronized void load() {
        if (loaded) return;
        String platform = Platform.current();
        Attempt attempt = new Attempt(platform, Platform.libraryFile(platform, LIBRARY),
                                      Platform.engineFile(platform, ENGINE), System.getProperty("java.library.path", ""));
        try {
            load(attempt);
        } catch (RuntimeException | ServiceConfigurationError e) {
            // An invalid path, a security manager's refusal, ...: said as what it is, never another error.
            throw failure(Messages.unforeseen(attempt, e), e);
        }
        loaded = true;
    }

    private static void load(Attempt attempt) {
        attempt.step("looking for " + attempt.libraryFile + " in java.library.path [" + attempt.searchPath + "]");
        File folder = LibraryPath.findFolder(attempt.searchPath, attempt.libraryFile);
        if (folder == null) {
            if (WarmStart.load(attempt)) return;
            ClassLoader loader = Natives.class.getClassLoader();
            if (loader == null) loader = ClassLoader.getSystemClassLoader();
            if (ClassPathNatives.load(attempt, loader)) return;
        }
        attempt.folder = folder;
        LibraryPath.load(attempt);
    }

    /**
     * The engine's file jni_pelorn.engine names, or null where it names none. WHERE: where the library was
     * taken from, for the message.
     *
     * @throws UnsatisfiedLinkError when it names no file
     */
    static File namedEngine(Attempt a, String where) {
        String property = System.getProperty(ENGINE_PROPERTY, "");
        if (property.isEmpty()) return null;
        File engine = new File(property).getAbsoluteFile();
        if (!engine.isFile()) {
            throw failure(Messages.cannot(a.libraryFile) + where + ":" + System.lineSeparator() + ENGINE_PROPERTY
                              + " names " + engine + ", which is not a file.", null);
        }
        return engine;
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

    /** A report on one line: macOS reports over several. */
    static String oneLine(String text) {
        return String.valueOf(text).replaceAll("\\s*\\R\\s*", " ");
    }

    static String oneLine(Throwable e) {
        return oneLine(e.getMessage());
    }

    static UnsatisfiedLinkError failure(String message, Throwable cause) {
        UnsatisfiedLinkError failure = new UnsatisfiedLinkError(message);
        if (cause != null) failure.initCause(cause);
        return failure;
    }
}
