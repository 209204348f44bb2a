// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;

/**
 * Loading for a class loader when another class loader of this JVM has loaded the file already (two web
 * applications in one server, a plug-in host, a reloading class loader whose predecessor is not yet
 * collected). The JDK loads one path for one class loader only, keyed by its canonical path, so each
 * further loader takes a file of its own: {@code <name>-2<.ext>}, {@code <name>-3<.ext>}... in a version
 * folder of the cache, the first one the JDK accepts. Each is a hard link to the loaded file where the
 * file system allows it (the system maps the file once), else a copy; they stay for later runs, so that
 * there are never more of them than class loaders alive at once.
 */
final class OtherLoaders {
    private OtherLoaders() {}

    /** Enough for any number of class loaders alive at once; a bound on a folder the loader cannot use. */
    private static final int MOST = 1000;

    /** Whether a load failed because another class loader of this JVM has loaded that file. */
    static boolean loadedByAnother(UnsatisfiedLinkError e) {
        return String.valueOf(e.getMessage()).contains("already loaded in another classloader");
    }

    /**
     * Loads the library FILE of CACHE, or a link or copy of its own where another class loader of this JVM
     * has loaded that file (CRC_AND_SIZE: the file's CRC-32 and size).
     */
    static void loadOrOwn(Attempt a, Cache cache, Path file, long[] crcAndSize) throws Cache.Unusable {
        a.loading(file.toString(), a.libraryFile);
        Natives.debug("loading " + file);
        try {
            System.load(file.toString());
        } catch (UnsatisfiedLinkError e) {
            if (!loadedByAnother(e)) throw e;
            Natives.debug(file + " is loaded by another class loader of this JVM");
            a.loadedElsewhere = file;
            a.loading(load(cache, file, crcAndSize).toString(), a.libraryFile);
        }
        Natives.debug("loaded");
    }

    /**
     * Loads a link or copy of ORIGINAL (whose CRC-32 and size are given) of its own from the version
     * folder of CACHE; returns the file loaded.
     *
     * @throws Cache.Unusable when no link or copy can be made there
     * @throws UnsatisfiedLinkError when the system refuses a file for another reason
     */
    static Path load(Cache cache, Path original, long[] crcAndSize) throws Cache.Unusable {
        cache.make();
        String name = original.getFileName().toString();
        int dot = name.lastIndexOf('.');
        String stem = dot > 0 ? name.substring(0, dot) : name;
        String extension = dot > 0 ? name.substring(dot) : "";
        for (int n = 2; n < MOST; n++) {
            Path own = cache.dir.resolve(stem + "-" + n + extension);
            try {
                if (!place(cache, own, original, crcAndSize)) continue;
            } catch (IOException e) {
                throw cache.unusable("cannot make a link or copy of " + original + " for this class loader", e);
            }
            cache.checkFolders();
            try {
                Natives.debug("loading " + own + ", of its own for this class loader");
                System.load(own.toString());
                return own;
            } catch (UnsatisfiedLinkError e) {
                if (!loadedByAnother(e)) throw e;
                Natives.debug(own + " is loaded by another class loader too");
            }
        }
        throw new Cache.Unusable(MOST + " files of its own, each loaded by another class loader", Attempt.Kind.OTHER,
                                 null);
    }

    /**
     * Makes OWN a link or copy of ORIGINAL, unless it is one already; false when a file there that is not
     * one cannot be replaced (a DLL loaded elsewhere).
     */
    private static boolean place(Cache cache, Path own, Path original, long[] crcAndSize) throws IOException {
        if (Files.exists(own, LinkOption.NOFOLLOW_LINKS)) {
            if (ready(cache, own, original, crcAndSize)) return true;
            try {
                Files.delete(own);
            } catch (IOException e) {
                return false;
            }
        }
        try {
            Files.createLink(own, original);
            Natives.debug("linked " + own + " to " + original);
            return true;
        } catch (FileAlreadyExistsException e) {
            // Made meanwhile, by another class loader or JVM.
            return ready(cache, own, original, crcAndSize);
        } catch (IOException | UnsupportedOperationException | SecurityException e) {
            Natives.debug("cannot link " + own + " to " + original + " (" + e + "): copying");
        }
        OutputStream[] out = new OutputStream[1];
        Path temp = cache.newTemp(own.getFileName().toString(), out);
        try {
            long[] copied;
            try (InputStream in = new FileInputStream(original.toFile()); OutputStream o = out[0]) {
                copied = Contents.copyCrc(in, o);
            }
            if (copied[0] != crcAndSize[0] || copied[1] != crcAndSize[1]) {
                throw new IOException(original + " changed while it was copied");
            }
            Files.move(temp, own, StandardCopyOption.ATOMIC_MOVE);
            Natives.debug("copied " + original + " to " + own);
            return true;
        } finally {
            Files.deleteIfExists(temp);
        }
    }

    /** The same file as ORIGINAL is as good as that one; any other must be this user's alone and hold the same. */
    private static boolean ready(Cache cache, Path own, Path original, long[] crcAndSize) throws IOException {
        return Files.isSameFile(own, original)
            || (cache.whyNotPrivate(own, false) == null && Contents.matches(own, crcAndSize));
    }
}
