// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.io.File;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * The surrogate's folder, made ready in the cache. On a platform whose table names a surrogate, an
 * engine built for the architecture it serves (the 32-bit x86 engine of a 64-bit JVM) is never loaded
 * in process: the surrogate, a library of the engine's file name, is loaded in its place, and forwards
 * each call to its host program, which it starts at the first call and which loads the engine. The two
 * files come from the surrogate's folder of a natives jar or from that folder beside the library in
 * java.library.path; they are put into a version folder of the cache of their own, checked as every
 * extracted file is, with the file engine.path beside them naming the engine's absolute path, which the
 * host loads. The folder's name covers the engine's path too: one folder per engine.
 */
final class Surrogate {
    private Surrogate() {}

    /** The file beside the surrogate naming the engine its host loads (UTF-8, the absolute path). */
    static final String ENGINE_PATH = "engine.path";

    /** Where the surrogate's two files may lie: a natives jar's descriptors, or a folder. */
    abstract static class Source {
        /** The surrogate library and the host program, or null where this source has not both. */
        abstract List<NativeFile> files(Attempt a, String[] surrogate) throws IOException;
    }

    /** The surrogate's folder beside the library in FOLDER (of java.library.path). */
    static Source beside(final File folder) {
        return new Source() {
            @Override
            List<NativeFile> files(Attempt a, String[] surrogate) throws IOException {
                File dir = new File(folder, surrogate[Platform.SURROGATE_FOLDER]);
                List<NativeFile> files = new ArrayList<NativeFile>();
                for (String name : Arrays.asList(a.engineFile, surrogate[Platform.SURROGATE_HOST])) {
                    File file = new File(dir, name);
                    if (!file.isFile()) return null;
                    files.add(NativeFile.unlisted(name, file.toURI().toURL()));
                }
                return files;
            }
        };
    }

    /** The surrogate's folder listed by the first of DESCRIPTORS that lists both its files. */
    static Source inJar(final List<Descriptor> descriptors) {
        return new Source() {
            @Override
            List<NativeFile> files(Attempt a, String[] surrogate) {
                String folder = surrogate[Platform.SURROGATE_FOLDER] + "/";
                for (Descriptor d : descriptors) {
                    NativeFile library = d.listed(folder + a.engineFile);
                    NativeFile host = d.listed(folder + surrogate[Platform.SURROGATE_HOST]);
                    if (library != null && host != null) {
                        return Arrays.asList(library.named(a.engineFile), host.named(surrogate[Platform.SURROGATE_HOST]));
                    }
                }
                return null;
            }
        };
    }

    /**
     * Puts FILES (the surrogate library, then its host) and engine.path naming ENGINE into the first
     * version folder of the cache that takes them; returns the surrogate library there.
     *
     * @throws UnsatisfiedLinkError when no folder takes them, naming each folder tried
     */
    static Path prepare(Attempt a, File engine, List<NativeFile> files) {
        String key = Cache.key(ApiVersion.VERSION, a.platform, files, engine.getPath());
        for (Cache cache : Cache.folders(a, key)) {
            a.step("preparing the surrogate's folder " + cache.dir + " for the engine " + engine);
            try {
                Extraction.extract(a, cache, files);
                writeEnginePath(cache, engine);
            } catch (Cache.Unusable e) {
                a.tried(cache.dir, e.getMessage(), e.kind);
                continue;
            }
            // The host is a program: a mount that runs none cannot serve.
            if (Mounts.noexec(cache.dir)) {
                a.tried(cache.dir, "on a noexec mount (" + Mounts.mountPoint(cache.dir) + "), where no program runs",
                        Attempt.Kind.NOEXEC);
                continue;
            }
            return cache.dir.resolve(a.engineFile);
        }
        throw Natives.failure(Messages.nowhere(a, Messages.cannot(a.libraryFile) + ": no folder could take the surrogate"
                                                      + " for the engine " + engine + "."),
                              a.lastRefusal);
    }

    /** Writes engine.path naming ENGINE, unless it names it already; checked as the other files are. */
    private static void writeEnginePath(Cache cache, File engine) throws Cache.Unusable {
        byte[] text = engine.getPath().getBytes(StandardCharsets.UTF_8);
        Path target = cache.dir.resolve(ENGINE_PATH);
        try {
            if (!names(cache, target, text)) {
                OutputStream[] out = new OutputStream[1];
                Path temp = cache.newTemp(ENGINE_PATH, out);
                try {
                    try (OutputStream o = out[0]) {
                        o.write(text);
                    }
                    try {
                        Files.move(temp, target, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
                    } catch (IOException e) {
                        // Another JVM wrote it meanwhile (Windows replaces no file another process has open).
                        if (!names(cache, target, text)) throw e;
                    }
                } finally {
                    Files.deleteIfExists(temp);
                }
                Natives.debug("wrote " + target + ": " + engine.getPath());
            }
        } catch (IOException e) {
            throw cache.unusable("cannot write " + ENGINE_PATH, e);
        }
        cache.checkFolders();
        cache.checkFile(target);
    }

    /** Whether TARGET is there, this user's alone, holding TEXT. */
    private static boolean names(Cache cache, Path target, byte[] text) throws IOException {
        return Files.isRegularFile(target, LinkOption.NOFOLLOW_LINKS) && cache.whyNotPrivate(target, false) == null
            && Arrays.equals(Files.readAllBytes(target), text);
    }
}
