// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

/**
 * The loader's platforms, as the build writes them from cmake/platforms.txt: os.name and os.arch as
 * JVMs report them, each to its platform id; names no line knows kept, cleaned; classifiers and jar names.
 */
class PlatformTest {
    @Test
    void platformIdOfEachJvm() {
        String[][] cases = {
            {"Linux", "amd64", "linux-x86_64"},
            {"Linux", "x86_64", "linux-x86_64"},
            {"Linux", "i386", "linux-x86"},
            {"Linux", "i686", "linux-x86"},
            {"Linux", "aarch64", "linux-arm64"},
            {"Windows 11", "x86", "windows-x86"},
            {"Windows Server 2022", "amd64", "windows-x86_64"},
            {"Mac OS X", "aarch64", "macos-arm64"},
            {"Darwin", "arm64", "macos-arm64"},
            {"FreeBSD", "ppc64le", "freebsd-ppc64le"},
            {"SunOS", "sparcv9", "sunos-sparcv9"},
            {"Some OS/2", "Weird-Arch_1", "someos2-weirdarch_1"},
        };
        for (String[] c : cases) assertEquals(c[2], Platform.id(c[0], c[1]), c[0] + ", " + c[1]);
    }

    @Test
    void publishedPlatformsAndTheirJars() {
        // A platform built only for tests ("-" as its classifier) is not published.
        assertTrue(Platform.all().containsAll(Platform.published()));
        assertTrue(Platform.all().contains("linux-arm64"));
        assertFalse(Platform.published().contains("linux-arm64"));
        assertEquals("natives-windows-x86", Platform.classifier("windows-x86"));
        assertEquals("jni_pelorn-api-1.2.3-natives-macos-arm64.jar", Platform.nativesJar("macos-arm64", "1.2.3"));
        // Built for tests only: the name its test build gives the jar.
        assertEquals("jni_pelorn-api-1.2.3-natives-linux-arm64.jar", Platform.nativesJar("linux-arm64", "1.2.3"));
        assertEquals("jni_pelorn.dll", Platform.libraryFile("windows-x86", "jni_pelorn"));
        assertEquals("libpelorn.dylib", Platform.engineFile("macos-arm64", "pelorn"));
        assertEquals(System.mapLibraryName("x"), Platform.libraryFile("plan9-mips", "x"));
    }
}
