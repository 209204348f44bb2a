// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import static com.morvex.open.dlsdk.ClassPathChild.ENGINE;
import static com.morvex.open.dlsdk.ClassPathChild.LIBRARY;
import static com.morvex.open.dlsdk.ClassPathChild.NATIVES_WITH_ENGINE;
import static com.morvex.open.dlsdk.ClassPathChild.OS;
import static com.morvex.open.dlsdk.ClassPathChild.cacheFolder;
import static com.morvex.open.dlsdk.ClassPathChild.child;
import static com.morvex.open.dlsdk.ClassPathLoadingTest.USER;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * Folders whose names a JVM cannot hand to the system, and users with no name. Under a POSIX locale a
 * JVM names files in ASCII: a home or cache folder with another letter is passed over, with its reason,
 * for the next folder; with none left the UnsatisfiedLinkError says so. A user id with no password entry
 * (user.name and user.home are "?") gets a temporary folder of its own. The Linux cases' children run
 * with LC_ALL set, and take a name with other letters from an argument file, whose bytes the suite's own
 * JVM does not encode. On Windows, a JDK before 17 loads no library from a folder with letters outside
 * the ANSI code page: such a cache folder is passed over there.
 */
class FolderNamesAndUsersTest {
    /** "hömé", "cäche" and "tëmp" in UTF-8. */
    static final String HOME = "h\u00f6m\u00e9";
    static final String CACHE = "c\u00e4che";
    static final String TMP = "t\u00ebmp";

    Path root;
    int runs;

    @BeforeEach
    void makeRoot() throws IOException {
        root = Files.createTempDirectory("folder-names").toRealPath();
    }

    static void assumeLinux() {
        assumeTrue(OS.equals("linux"), "the locales and user ids of Linux");
    }

    @AfterEach
    void removeRoot() throws Exception {
        if (root != null) ClassPathChild.removeTree(root);
    }

    /** A child under LOCALE, its properties NAME=VALUE (VALUE under this case's folder) from an argument file. */
    ClassPathChild under(String locale, String... properties) throws IOException {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < properties.length; i += 2) {
            text.append("-D").append(properties[i]).append('=').append(root).append('/').append(properties[i + 1])
                .append('\n');
        }
        Path args = root.resolve("args-" + (++runs));
        Files.write(args, text.toString().getBytes(StandardCharsets.UTF_8));
        return child().jar(NATIVES_WITH_ENGINE).env("LC_ALL", locale).env("LANG", locale).option("@" + args)
                   .set("jni_pelorn.debug", "true");
    }

    ClassPathChild.Result run(ClassPathChild child) throws IOException, InterruptedException {
        return child.run(root.resolve("child-" + runs + ".log"));
    }

    /** The files of the version folder DIR (under this case's folder) the child must have loaded. */
    static void assertLoadedFrom(ClassPathChild.Result result, String dir) {
        assertEquals("loaded", result.probe.isEmpty() ? "" : result.probe.get(0), result.shown);
        List<String> expected = Arrays.asList(dir + "/" + ENGINE, dir + "/" + LIBRARY);
        Collections.sort(expected);
        assertEquals(expected, result.mapped, result.shown);
    }

    /** A home with other letters: its cache folder under a UTF-8 locale, passed over for java.io.tmpdir under C. */
    @ParameterizedTest(name = "LC_ALL={0}")
    @ValueSource(strings = {"C", "C.UTF-8"})
    void homeWithOtherLetters(String locale) throws Exception {
        assumeLinux();
        Files.createDirectories(root.resolve("tmp"));
        String key = cacheFolder(NATIVES_WITH_ENGINE);
        ClassPathChild.Result result = run(under(locale, "user.home", HOME, "java.io.tmpdir", "tmp"));
        if (locale.equals("C")) {
            assertLoadedFrom(result, root + "/tmp/jni_pelorn-" + USER + "/" + key);
            assertTrue(result.output.contains("its name has letters this JVM cannot hand to the system (sun.jnu.encoding"),
                       result.shown);
        } else {
            assertLoadedFrom(result, root + "/" + HOME + "/.cache/jni_pelorn/" + key);
        }
    }

    /**
     * jni_pelorn.cache with other letters: that folder under a UTF-8 locale; under C java.io.tmpdir, and
     * where that has other letters too, an UnsatisfiedLinkError naming both and the property.
     */
    @ParameterizedTest(name = "LC_ALL={0}")
    @ValueSource(strings = {"C", "C.UTF-8"})
    void cachePropertyWithOtherLetters(String locale) throws Exception {
        assumeLinux();
        Files.createDirectories(root.resolve("tmp"));
        String key = cacheFolder(NATIVES_WITH_ENGINE);
        ClassPathChild.Result result = run(under(locale, "jni_pelorn.cache", CACHE, "java.io.tmpdir", "tmp"));
        if (locale.equals("C")) {
            assertLoadedFrom(result, root + "/tmp/jni_pelorn-" + USER + "/" + key);
            result = run(under(locale, "jni_pelorn.cache", CACHE, "java.io.tmpdir", TMP));
            result.assertFailed("Cannot load " + LIBRARY + " for com.morvex.open.dlsdk.TrovDownloadAPI from the class path",
                                "its name has letters this JVM cannot hand to the system (sun.jnu.encoding",
                                "Set -Djni_pelorn.cache=FOLDER to a folder of your own", "whose name has only letters");
            assertEquals(2, result.message.stream().filter(l -> l.startsWith("Tried ")).count(), result.shown);
        } else {
            assertLoadedFrom(result, root + "/" + CACHE + "/" + key);
        }
    }

    /**
     * Two user ids with no password entry on one machine (run as root, through setpriv): each loads, from a
     * folder of java.io.tmpdir of its own, named by its numeric id.
     */
    @Test
    void twoUsersWithNoName() throws Exception {
        assumeLinux();
        assumeTrue(System.getProperty("user.name").equals("root"), "running children as other users takes root");
        Path tmp = Files.createDirectories(root.resolve("tmp"));
        Files.setPosixFilePermissions(root, PosixFilePermissions.fromString("rwxr-xr-x"));
        ClassPathChild.command("chmod", "1777", tmp.toString());
        String key = cacheFolder(NATIVES_WITH_ENGINE);
        String[] uids = unusedUids();
        for (String uid : uids) {
            ClassPathChild child = child().jar(NATIVES_WITH_ENGINE).set("java.io.tmpdir", tmp)
                                       .through("setpriv", "--reuid", uid, "--regid", uid, "--clear-groups");
            ClassPathChild.Result result = child.run(root.resolve("uid-" + uid + ".log"));
            Path dir = tmp.resolve("jni_pelorn-uid" + uid).resolve(key);
            result.assertLoaded(dir.resolve(LIBRARY), dir.resolve(ENGINE));
            assertEquals(uid, String.valueOf(Files.getAttribute(dir, "unix:uid")));
            assertEquals("rwx------", PosixFilePermissions.toString(Files.getPosixFilePermissions(dir.getParent())));
        }
        assertNotEquals(uids[0], uids[1]);
    }

    /**
     * A user's cache folder (LOCALAPPDATA, which the JVM reads in UTF-16) with letters outside the ANSI
     * code page: passed over by a JDK before 17 for java.io.tmpdir, its reason told; used by later ones.
     */
    @Test
    void cacheFolderOutsideTheAnsiCodePage() throws Exception {
        assumeTrue(OS.equals("windows"), "the ANSI code page of Windows");
        Path local = Files.createDirectories(root.resolve("\u7f13\u5b58"));
        Path tmp = Files.createDirectories(root.resolve("tmp"));
        String key = cacheFolder(NATIVES_WITH_ENGINE);
        ClassPathChild.Result result = child().jar(NATIVES_WITH_ENGINE).env("LOCALAPPDATA", local)
                                           .set("java.io.tmpdir", tmp).set("jni_pelorn.debug", "true")
                                           .run(root.resolve("child.log"));
        String version = System.getProperty("java.specification.version");
        if (version.startsWith("1.") || Integer.parseInt(version) < 17) {
            Path dir = tmp.resolve("jni_pelorn-" + USER).resolve(key);
            result.assertLoaded(dir.resolve(LIBRARY), dir.resolve(ENGINE));
            assertTrue(result.output.contains("the ANSI code page, through which a JDK before 17 loads a library"),
                       result.shown);
        } else {
            assertEquals("loaded", result.probe.isEmpty() ? "" : result.probe.get(0), result.shown);
            assertTrue(ClassPathChild.list(local.resolve("jni_pelorn").resolve(key)).contains(LIBRARY), result.shown);
        }
    }

    /** Two user ids that the password database does not know. */
    static String[] unusedUids() throws Exception {
        String[] found = new String[2];
        int n = 0;
        for (int uid = 47000; uid < 48000 && n < 2; uid++) {
            try {
                ClassPathChild.command("getent", "passwd", String.valueOf(uid));
            } catch (IOException e) {
                found[n++] = String.valueOf(uid);
            }
        }
        assumeTrue(n == 2, "no unused user ids");
        return found;
    }
}
