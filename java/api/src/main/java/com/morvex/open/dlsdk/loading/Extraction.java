// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.List;

/**
 * Puts the natives into a version folder of the cache: a copy already there is kept when it is this
 * user's alone and holds what the class path holds (its size and CRC-32); else the file is written to a
 * name of its own, checked as it is written (the library this API was released with against its
 * recorded size and CRC-32, any other file against the descriptor's SHA-256) and moved into place in
 * one step.
 */
final class Extraction {
    private Extraction() {}

    /**
     * Makes the folder and puts each of the natives there; the folder and the files are checked right
     * before loading (once more after anything was written).
     */
    static void extract(Attempt a, Cache cache, List<NativeFile> natives) throws Cache.Unusable {
        cache.make();
        boolean wrote = false;
        for (NativeFile n : natives) {
            Path target = cache.dir.resolve(n.name);
            try {
                if (Files.exists(target, LinkOption.NOFOLLOW_LINKS)) {
                    String why = cache.whyNotPrivate(target, false);
                    if (why == null && n.sameAs(target)) {
                        Natives.debug(target + " is there, the same as the class path's (size and CRC-32)");
                        continue;
                    }
                    Natives.debug("replacing " + target + ": "
                                        + (why != null ? why : "it differs from the class path's"));
                }
                write(cache, n, target);
                wrote = true;
            } catch (IOException e) {
                throw cache.unusable("cannot write " + n.name, e);
            }
        }
        if (!wrote) return;
        cache.checkFolders();
        for (NativeFile n : natives) cache.checkFile(cache.dir.resolve(n.name));
    }

    private static void write(Cache cache, NativeFile n, Path target) throws IOException {
        OutputStream[] out = new OutputStream[1];
        Path temp = cache.newTemp(n.name, out);
        try {
            String differs;
            try (InputStream in = Contents.open(n.url); OutputStream o = out[0]) {
                differs = n.recorded ? Contents.differs(Contents.copyCrc(in, o), n.crcAndSize())
                                     : Contents.differs(Contents.copy(in, o), n.sha256);
            }
            if (differs != null) {
                throw Natives.failure(Messages.cannot(n.name) + ": " + n.url + " does not match "
                                          + (n.recorded ? "the library this API was released with" : "its SHA-256 in "
                                                                                                         + Descriptor.NAME)
                                          + " (" + differs + "): the natives jar is damaged.", null);
            }
            try {
                // Another JVM may have put it there meanwhile: a JVM that loaded that one keeps it, rather
                // than a file since replaced.
                if (intact(cache, n, target)) {
                    Natives.debug(target + " was put there meanwhile, the same as the class path's");
                } else {
                    Files.move(temp, target, StandardCopyOption.ATOMIC_MOVE);
                    Natives.debug("extracted " + target);
                }
            } catch (IOException e) {
                // Windows does not replace a file another JVM has loaded: the same file is fine.
                if (!intact(cache, n, target)) throw e;
                Natives.debug(target + " was put there meanwhile, the same as the class path's");
            }
        } finally {
            Files.deleteIfExists(temp);
        }
    }

    private static boolean intact(Cache cache, NativeFile n, Path target) throws IOException {
        return Files.isRegularFile(target, LinkOption.NOFOLLOW_LINKS) && cache.whyNotPrivate(target, false) == null
            && n.sameAs(target);
    }
}
