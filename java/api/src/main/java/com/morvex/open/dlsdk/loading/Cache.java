// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.AccessDeniedException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFileAttributes;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.concurrent.atomic.AtomicLong;

/**
 * The per-user cache the natives are extracted into: its folders, in the order tried, each version
 * folder made this user's alone, and the check that refuses whatever another user could have written.
 */
final class Cache {
    static final String PROPERTY = "jni_pelorn.cache";
    private static final AtomicLong TEMP_COUNTER = new AtomicLong();

    /** The folder one set of files goes to: the natives' version and platform and a hash of their contents. */
    final Path dir;
    /** Whether the folder holding DIR must be this user's alone too: one the property names may be shared. */
    final boolean privateParent;
    final boolean posix;
    final User me;

    private Cache(Path dir, boolean privateParent, boolean posix, User me) {
        this.dir = dir;
        this.privateParent = privateParent;
        this.posix = posix;
        this.me = me;
    }

    /** A folder that cannot serve: not writable, someone else's, or on a noexec mount. */
    static final class Unusable extends Exception {
        private static final long serialVersionUID = 1L;
        final Attempt.Kind kind;

        Unusable(String why, Attempt.Kind kind, Throwable cause) {
            super(why, cause);
            this.kind = kind;
        }
    }

    /**
     * The version folders named KEY that may be tried, in order: in the cache (jni_pelorn.cache, else the
     * user's cache folder), then in a folder of this user's own in java.io.tmpdir. A folder whose name
     * this JVM cannot hand to the system is noted in the attempt as passed over.
     */
    static List<Cache> folders(Attempt a, String key) {
        List<Cache> folders = new ArrayList<Cache>();
        // POSIX owners and permissions: every system but Windows the loader runs on.
        boolean posix = File.separatorChar == '/';
        User user = User.current(posix);
        String property = System.getProperty(PROPERTY, "");
        if (!property.isEmpty()) {
            add(a, folders, new Cache(null, false, posix, user), property, key);
        } else {
            String cache = userCache();
            if (cache != null) {
                add(a, folders, new Cache(null, true, posix, user), cache + File.separator + Natives.LIBRARY, key);
            }
        }
        String tmp = System.getProperty("java.io.tmpdir", "") + File.separator + Natives.LIBRARY + "-" + user.folder;
        add(a, folders, new Cache(null, true, posix, user), tmp, key);
        return folders;
    }

    /** Adds the version folder KEY in PARENT, alike in all else to TEMPLATE, where its name can be handed to the system. */
    private static void add(Attempt a, List<Cache> folders, Cache template, String parent, String key) {
        String why = FolderNames.whyNot(parent);
        if (why == null) {
            try {
                folders.add(new Cache(Paths.get(parent).toAbsolutePath().resolve(key), template.privateParent, template.posix,
                                      template.me));
                return;
            } catch (InvalidPathException e) {
                why = "its name cannot be handed to the system: " + e.getMessage();
            }
        }
        a.tried(parent + File.separator + key, why, Attempt.Kind.UNNAMEABLE);
    }

    /** The user's cache folder: $XDG_CACHE_HOME or ~/.cache, ~/Library/Caches, %LOCALAPPDATA%; or null. */
    static String userCache() {
        String os = Platform.current();
        String home = System.getProperty("user.home", "");
        // A user with no password entry has the home "?".
        if (home.equals("?")) home = "";
        String sep = File.separator;
        if (os.startsWith("windows-")) {
            String local = System.getenv("LOCALAPPDATA");
            if (local != null && !local.isEmpty()) return local;
            return home.isEmpty() ? null : home + sep + "AppData" + sep + "Local";
        }
        if (os.startsWith("macos-")) return home.isEmpty() ? null : home + sep + "Library" + sep + "Caches";
        String xdg = System.getenv("XDG_CACHE_HOME");
        // The XDG rules ignore a relative path.
        if (xdg != null && xdg.startsWith("/")) return xdg;
        return home.isEmpty() ? null : home + sep + ".cache";
    }

    /**
     * The name of a version folder: version, platform, and 16 hexadecimal digits of a SHA-256 over the
     * natives; for the library this API was released with alone, the name its record gives.
     */
    static String key(String version, String platform, List<NativeFile> natives) {
        String[] record = WarmStart.record(platform);
        if (natives.size() == 1 && natives.get(0).recorded && record != null && version.equals(ApiVersion.VERSION)) {
            return WarmStart.folder(record);
        }
        return key(version, platform, natives, null);
    }

    /**
     * The same over the natives and, where ENGINE is given, the path of the engine a surrogate's folder
     * serves (the folder's engine.path names it): one folder per engine.
     */
    static String key(String version, String platform, List<NativeFile> natives, String engine) {
        Map<String, String> sorted = new TreeMap<String, String>();
        for (NativeFile n : natives) sorted.put(n.name, n.sha256);
        Sha256 digest = new Sha256();
        for (Map.Entry<String, String> e : sorted.entrySet()) {
            byte[] line = (e.getKey() + "=" + e.getValue() + "\n").getBytes(StandardCharsets.UTF_8);
            digest.update(line, 0, line.length);
        }
        if (engine != null) {
            byte[] line = ("engine " + engine + "\n").getBytes(StandardCharsets.UTF_8);
            digest.update(line, 0, line.length);
        }
        return version + "-" + platform + "-" + Contents.hex(digest.digest()).substring(0, 16);
    }

    /** Makes the version folder (owner-only where the file system is POSIX) and checks it. */
    void make() throws Unusable {
        try {
            if (Files.isDirectory(dir, LinkOption.NOFOLLOW_LINKS)) {
                // made before: checked below
            } else if (posix) {
                FileAttribute<Set<PosixFilePermission>> owner =
                    PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------"));
                Files.createDirectories(dir.getParent(), owner);
                try {
                    Files.createDirectory(dir, owner);
                } catch (FileAlreadyExistsException e) {
                    // made before, by this user or another JVM now: checked below
                }
            } else {
                Files.createDirectories(dir);
            }
        } catch (IOException e) {
            throw unusable("cannot make the folder", e);
        }
        checkFolders();
    }

    /** Refuses the version folder (and its parent, where it must be private) if another user could have written it. */
    void checkFolders() throws Unusable {
        if (!posix) return;
        if (privateParent) check(dir.getParent(), true);
        check(dir, true);
    }

    /** Refuses a file of the folder another user could have written. */
    void checkFile(Path file) throws Unusable {
        if (posix) check(file, false);
    }

    private void check(Path path, boolean folder) throws Unusable {
        String why = whyNotPrivate(path, folder);
        if (why != null) throw new Unusable("refused: " + why, Attempt.Kind.OTHER, null);
    }

    /** Why another user could have written PATH (not ours, writable by others, a link), or null. */
    String whyNotPrivate(Path path, boolean folder) {
        if (!posix) return null;
        if (me.uid >= 0) return whyNotPrivateById(path, folder);
        PosixFileAttributes attributes;
        try {
            attributes = Files.readAttributes(path, PosixFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
        } catch (IOException e) {
            return path + " cannot be read: " + e;
        }
        if (attributes.isSymbolicLink()) return path + " is a symbolic link";
        if (folder ? !attributes.isDirectory() : !attributes.isRegularFile()) {
            return path + " is not a " + (folder ? "folder" : "file");
        }
        if (me.principal != null && !me.principal.equals(attributes.owner())) {
            return path + " belongs to " + attributes.owner().getName() + ", not to " + me.principal.getName();
        }
        Set<PosixFilePermission> permissions = attributes.permissions();
        if (permissions.contains(PosixFilePermission.GROUP_WRITE)
            || permissions.contains(PosixFilePermission.OTHERS_WRITE)) {
            return path + " is writable by others (" + PosixFilePermissions.toString(permissions) + ")";
        }
        return null;
    }

    /**
     * The same by the numeric ids and mode the system gives: no user name is looked up (each lookup asks
     * the system's user database, which costs a JVM milliseconds).
     */
    private String whyNotPrivateById(Path path, boolean folder) {
        int mode;
        int uid;
        try {
            Map<String, Object> attributes = Files.readAttributes(path, "unix:mode,uid", LinkOption.NOFOLLOW_LINKS);
            mode = (Integer) attributes.get("mode");
            uid = (Integer) attributes.get("uid");
        } catch (IOException | RuntimeException e) {
            return path + " cannot be read: " + e;
        }
        int type = mode & 0170000;
        if (type == 0120000) return path + " is a symbolic link";
        if (type != (folder ? 0040000 : 0100000)) return path + " is not a " + (folder ? "folder" : "file");
        if (uid != me.uid) return path + " belongs to the user id " + uid + ", not to " + me.uid;
        if ((mode & 022) != 0) return path + " is writable by others (mode " + Integer.toOctalString(mode & 07777) + ")";
        return null;
    }

    /**
     * A new file of a unique name in the folder (which is this user's alone), for NAME, made owner-only
     * and open for writing. Named here rather than by Files.createTempFile, whose SecureRandom costs a
     * cold JVM tens of milliseconds, and made and written through java.io, which, unlike the NIO
     * channels, a JVM has started already.
     */
    Path newTemp(String name, OutputStream[] out) throws IOException {
        for (;;) {
            Path temp = dir.resolve("." + name + "." + Long.toHexString(System.nanoTime()) + "-"
                                    + TEMP_COUNTER.incrementAndGet() + ".tmp");
            if (!temp.toFile().createNewFile()) continue;
            if (posix) Files.setPosixFilePermissions(temp, PosixFilePermissions.fromString("rwx------"));
            out[0] = new FileOutputStream(temp.toFile());
            return temp;
        }
    }

    Unusable unusable(String what, IOException e) {
        String reason = e instanceof FileSystemException && ((FileSystemException) e).getReason() != null
                            ? ((FileSystemException) e).getFile() + ": " + ((FileSystemException) e).getReason()
                            : e.toString();
        boolean readOnly = String.valueOf(e.getMessage()).contains("Read-only file system") || Mounts.readOnly(dir);
        boolean denied = e instanceof AccessDeniedException;
        return new Unusable(what + " (" + (readOnly ? "a read-only file system" : denied ? "not writable" : "failed")
                                + "): " + reason, readOnly ? Attempt.Kind.READ_ONLY : Attempt.Kind.OTHER, e);
    }

    /** Why the system could not map a library from the folder: a noexec mount or what looks like one; else null. */
    String whyNotMapped(UnsatisfiedLinkError e) {
        String reported = Natives.oneLine(e).toLowerCase(Locale.ROOT);
        if (Mounts.noexec(dir)) {
            return "on a noexec mount (" + Mounts.mountPoint(dir) + "), where no library can be loaded: "
                + Natives.oneLine(e);
        }
        if (reported.contains("failed to map segment") || reported.contains("operation not permitted")) {
            return "the system cannot map the library from there (a noexec mount?): " + Natives.oneLine(e);
        }
        return null;
    }
}
