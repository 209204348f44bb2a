// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.nio.charset.Charset;

/**
 * Whether this JVM can hand a folder's name to the system. A JVM turns a file name into the system's
 * bytes by the encoding of {@code sun.jnu.encoding}: under a POSIX locale (a service, a container, cron)
 * that is ASCII, and a name with another letter cannot be named at all. On Windows the file functions
 * take any name, but a JDK before 17 hands the name of a library to load through the ANSI code page
 * (which {@code sun.jnu.encoding} is there), so that a library under a folder with other letters cannot
 * be loaded.
 */
final class FolderNames {
    private FolderNames() {}

    /** Why this JVM cannot hand NAME to the system, or null when it can. */
    static String whyNot(String name) {
        // ASCII passes every encoding a JVM names files in; looking one up costs a cold JVM a millisecond.
        boolean ascii = true;
        for (int i = 0; i < name.length() && ascii; i++) ascii = name.charAt(i) < 0x80;
        if (ascii) return null;
        Charset charset = charset();
        if (charset == null || !charset.canEncode() || charset.newEncoder().canEncode(name)) return null;
        return "its name has letters this JVM cannot hand to the system (" + encoding(charset) + ")";
    }

    /** What a name this JVM can hand to the system is made of, for a message. */
    static String nameable() {
        Charset charset = charset();
        return "has only letters " + (charset == null ? "the system's encoding" : encoding(charset)) + " holds";
    }

    private static String encoding(Charset charset) {
        boolean windows = System.getProperty("os.name", "").startsWith("Windows");
        return "sun.jnu.encoding " + charset.name()
            + (windows ? ", the ANSI code page, through which a JDK before 17 loads a library" : ", of the locale");
    }

    /** The encoding file names pass through, or null where a name of any letters passes. */
    private static Charset charset() {
        boolean windows = System.getProperty("os.name", "").startsWith("Windows");
        if (windows && featureVersion() >= 17) return null;
        try {
            return Charset.forName(System.getProperty("sun.jnu.encoding", ""));
        } catch (IllegalArgumentException e) {
            return null;
        }
    }

    /** The JVM's feature version: 8 reads "1.8", so 1. */
    private static int featureVersion() {
        String version = System.getProperty("java.specification.version", "");
        int end = 0;
        while (end < version.length() && Character.isDigit(version.charAt(end))) end++;
        return end == 0 ? 0 : Integer.parseInt(version.substring(0, end));
    }
}
