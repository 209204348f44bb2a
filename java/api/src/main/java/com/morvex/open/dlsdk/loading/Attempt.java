// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.io.File;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * What one load of the library tried, step by step, and why each step failed: every message of a
 * failed load is written from it (Messages), and each step of the debug output is told through it.
 */
final class Attempt {
    /** This JVM's platform id, and the file names of the library and the engine there. */
    final String platform;
    final String libraryFile;
    final String engineFile;
    /** The value of java.library.path looked through. */
    final String searchPath;

    /** What is being done now, for a failure nothing else explains: "looking on the class path", ... */
    String step = "starting";
    /** The folder of java.library.path that holds the library, or null. */
    File folder;
    /** Whether the engine lay beside the library: in that folder, or in a jar of the class path. */
    boolean engineBeside;
    /** What was being loaded when the system refused: a file's path, or words such as "the engine X before Y". */
    String loading;
    /** The file name of what was being loaded: the library's or the engine's. */
    String loadingFile;
    /** Where the library was taken from on the class path: " (natives PLATFORM VERSION, URL)". */
    String source = "";
    /** Where the engine was taken from, in words: "the engine X named by jni_pelorn.engine", ... */
    String engineFrom = "";
    /** Each folder that could not take the natives, in order. */
    final List<Tried> tried = new ArrayList<Tried>();
    /** The library file another class loader of this JVM has loaded, where one was found so. */
    Path loadedElsewhere;
    /** The system's last refusal of a folder (a noexec mount), the cause of a failure to find any. */
    UnsatisfiedLinkError lastRefusal;

    Attempt(String platform, String libraryFile, String engineFile, String searchPath) {
        this.platform = platform;
        this.libraryFile = libraryFile;
        this.engineFile = engineFile;
        this.searchPath = searchPath;
    }

    /** A folder tried and why it could not serve. */
    static final class Tried {
        final String folder;
        final String why;
        final Kind kind;

        Tried(String folder, String why, Kind kind) {
            this.folder = folder;
            this.why = why;
            this.kind = kind;
        }
    }

    /** Why a folder could not serve, as far as the advice of the message goes. */
    enum Kind { OTHER, NOEXEC, READ_ONLY, UNNAMEABLE }

    /** Notes a step, told on standard error with jni_pelorn.debug=true. */
    void step(String what) {
        step = what;
        Natives.debug(what);
    }

    /** Notes a folder that could not serve. */
    void tried(Object folder, String why, Kind kind) {
        Natives.debug("cannot use " + folder + ": " + why);
        tried.add(new Tried(String.valueOf(folder), why, kind));
    }

    /** Notes what is loaded next: its words for the message and its file name. */
    void loading(String what, String file) {
        loading = what;
        loadingFile = file;
    }

    /** "Took LIBRARY from the class path (natives ...), the engine ...." */
    String took() {
        return "Took " + libraryFile + " from the class path" + source + ", " + engineFrom + ".";
    }
}
