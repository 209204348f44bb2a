// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.io.File;
import java.io.IOException;
import java.nio.file.Path;
import java.util.List;

/**
 * What is loaded for the engine, decided from its file's header before anything is loaded: the engine
 * itself, in process, where it is built for this JVM's architecture (or its header tells none of the
 * formats the loader reads); the surrogate in its place where the platform has one for the engine's
 * architecture and it is at hand (Surrogate); else nothing, and a message saying what was found and
 * what to do. A library of another architecture is never handed to the system.
 */
final class EngineFile {
    /** The file to load. */
    final String path;
    /** It, in words, for the message of a failed load: "the engine X", "the surrogate Y for the engine X". */
    final String words;

    private EngineFile(String path, String words) {
        this.path = path;
        this.words = words;
    }

    /**
     * What to load for the engine ENGINE; LIBRARY is the bridge's file or resource (for the message),
     * SOURCE where the surrogate may lie (null: nowhere).
     *
     * @throws UnsatisfiedLinkError when the engine is of another architecture and no surrogate serves it
     */
    static EngineFile of(Attempt a, File engine, Object library, Surrogate.Source source) {
        engine = engine.getAbsoluteFile();
        Binary header = Binary.of(engine);
        String jvmArch = Platform.arch(a.platform);
        if (header == null || header.arch == null && header.bits == jvmBits() || jvmArch.equals(header.arch)) {
            return new EngineFile(engine.getPath(), "the engine " + engine);
        }
        String[] surrogate = Platform.surrogate(a.platform);
        List<NativeFile> files = null;
        if (surrogate != null && surrogate[Platform.SURROGATE_ARCH].equals(header.arch) && source != null) {
            try {
                files = source.files(a, surrogate);
            } catch (IOException e) {
                throw Natives.failure(Messages.cannot(a.libraryFile) + ": the surrogate for the engine " + engine
                                          + " cannot be read: " + e, e);
            }
        }
        if (files == null) {
            throw Natives.failure(Messages.otherArchitecture(a, engine, header, describe(library), surrogate), null);
        }
        Natives.debug("the engine " + engine + " is " + header.describe() + ": loading the surrogate in its place");
        Path path = Surrogate.prepare(a, engine, files);
        return new EngineFile(path.toString(), "the surrogate " + path + " for the engine " + engine);
    }

    /** This JVM's word size: sun.arch.data.model where it is told, else by its architecture. */
    static int jvmBits() {
        String model = System.getProperty("sun.arch.data.model", "");
        if (model.equals("32") || model.equals("64")) return Integer.parseInt(model);
        return System.getProperty("os.arch", "").contains("64") ? 64 : 32;
    }

    /** What LIBRARY (a File, a URL of a resource, or null) is, as its header says; or null. */
    private static String describe(Object library) {
        Binary header = library instanceof File ? Binary.of((File) library)
                        : library instanceof java.net.URL ? Binary.of((java.net.URL) library) : null;
        return header == null ? null : header.describe();
    }
}
