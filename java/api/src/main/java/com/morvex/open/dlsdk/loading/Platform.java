// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.util.ArrayList;
import java.util.List;
import java.util.Locale;

/**
 * The platforms of the project, from the table the build writes out of cmake/platforms.txt
 * (PlatformTable): a JVM's platform id, each platform's file names and Maven classifier, and the
 * surrogate through which a platform drives an engine of another architecture.
 */
final class Platform {
    private Platform() {}

    /** The platform id, {@code <os>-<arch>}, of an {@code os.name} and {@code os.arch}. */
    static String id(String osName, String osArch) {
        String name = osName.toLowerCase(Locale.ROOT);
        String os = null;
        for (String[] line : PlatformTable.OSES) {
            for (int i = 1; i < line.length && os == null; i++) {
                if (name.startsWith(line[i])) os = line[0];
            }
        }
        if (os == null) os = name.replaceAll("[^a-z0-9]", "");
        String arch = osArch.toLowerCase(Locale.ROOT);
        String known = null;
        for (String[] line : PlatformTable.ARCHES) {
            for (int i = 1; i < line.length && known == null; i++) {
                if (arch.equals(line[i])) known = line[0];
            }
        }
        return os + "-" + (known != null ? known : arch.replaceAll("[^a-z0-9_]", ""));
    }

    /** The platform of this JVM. */
    static String current() {
        return id(System.getProperty("os.name", ""), System.getProperty("os.arch", ""));
    }

    /** Every platform of the table, in its order. */
    static List<String> all() {
        List<String> ids = new ArrayList<String>();
        for (String[] p : PlatformTable.PLATFORMS) ids.add(p[0]);
        return ids;
    }

    /** The platforms whose natives jars are published (those with a classifier). */
    static List<String> published() {
        List<String> ids = new ArrayList<String>();
        for (String[] p : PlatformTable.PLATFORMS) {
            if (p[3] != null) ids.add(p[0]);
        }
        return ids;
    }

    /** The library's file name on the platform, else the JVM's own mapping of the name. */
    static String libraryFile(String platform, String name) {
        String[] p = find(platform);
        return p != null ? p[1] : System.mapLibraryName(name);
    }

    /** The engine's file name on the platform, else the JVM's own mapping of the name. */
    static String engineFile(String platform, String name) {
        String[] p = find(platform);
        return p != null ? p[2] : System.mapLibraryName(name);
    }

    /**
     * The Maven classifier of the platform's natives jar; for a platform built only for tests, the name
     * its test build gives the jar.
     */
    static String classifier(String platform) {
        String[] p = find(platform);
        return p != null && p[3] != null ? p[3] : "natives-" + platform;
    }

    /** The file name of the platform's natives jar of VERSION. */
    static String nativesJar(String platform, String version) {
        return "jni_pelorn-api-" + version + "-" + classifier(platform) + ".jar";
    }

    /** The architecture of a platform id, {@code <os>-<arch>}: what follows the first '-'. */
    static String arch(String platform) {
        int dash = platform.indexOf('-');
        return dash < 0 ? "" : platform.substring(dash + 1);
    }

    /** Fields of a record of PlatformTable.SURROGATES. */
    static final int SURROGATE_FOLDER = 1;
    static final int SURROGATE_HOST = 2;
    static final int SURROGATE_ARCH = 3;

    /** The platform's surrogate: id, folder, host program and the engine's arch it serves; or null. */
    static String[] surrogate(String platform) {
        for (String[] s : PlatformTable.SURROGATES) {
            if (s[0].equals(platform)) return s;
        }
        return null;
    }

    private static String[] find(String platform) {
        for (String[] p : PlatformTable.PLATFORMS) {
            if (p[0].equals(platform)) return p;
        }
        return null;
    }
}
