// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.io.IOException;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.UserPrincipal;

/**
 * The user this JVM runs as, for the cache's checks of who could have written a file and for the name
 * of its folder in java.io.tmpdir. A user with no name (a container's bare user id: user.name and
 * user.home are "?") gets a folder of its own numeric id, never one shared with other such users.
 */
final class User {
    /** The numeric user id, where the system tells it without a lookup (Linux: /proc/self); else -1. */
    final int uid;
    /** Where the id is not known: the user found by name, or null where none can be told. */
    final UserPrincipal principal;
    /** The name of its folder in java.io.tmpdir, after "jni_pelorn-". */
    final String folder;

    private User(int uid, UserPrincipal principal, String folder) {
        this.uid = uid;
        this.principal = principal;
        this.folder = folder;
    }

    /** Found once: the warm start and the class path's route both ask. */
    private static User current;

    /** This JVM's user; POSIX: whether files have POSIX owners here. */
    static synchronized User current(boolean posix) {
        if (current == null) current = find(posix);
        return current;
    }

    private static User find(boolean posix) {
        String name = System.getProperty("user.name", "");
        boolean named = !name.isEmpty() && !name.equals("?");
        if (!posix) return new User(-1, null, safe(name));
        int uid = ownId();
        if (uid >= 0) return new User(uid, null, named ? safe(name) : "uid" + uid);
        try {
            if (named) {
                return new User(-1, FileSystems.getDefault().getUserPrincipalLookupService().lookupPrincipalByName(name),
                                safe(name));
            }
        } catch (IOException | RuntimeException e) {
            // No such name: the owner of what this process makes.
        }
        try {
            Path probe = Files.createTempFile(Natives.LIBRARY, ".owner");
            try {
                return new User(-1, Files.getOwner(probe), named ? safe(name) : "uid" + Files.getAttribute(probe, "unix:uid"));
            } finally {
                Files.deleteIfExists(probe);
            }
        } catch (IOException | RuntimeException e) {
            return new User(-1, null, safe(name));
        }
    }

    /** The process's own user id, which owns its folder /proc/self; -1 where there is none (not Linux). */
    private static int ownId() {
        try {
            Path self = Paths.get("/proc/self");
            return Files.isDirectory(self) ? (Integer) Files.getAttribute(self, "unix:uid") : -1;
        } catch (IOException | RuntimeException e) {
            return -1;
        }
    }

    /** NAME with every character but letters, digits and ._- made '_'; by hand, as a pattern costs a cold JVM. */
    private static String safe(String name) {
        StringBuilder safe = new StringBuilder(name);
        for (int i = 0; i < safe.length(); i++) {
            char c = safe.charAt(i);
            boolean kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.'
                || c == '_' || c == '-';
            if (!kept) safe.setCharAt(i, '_');
        }
        return safe.toString();
    }
}
