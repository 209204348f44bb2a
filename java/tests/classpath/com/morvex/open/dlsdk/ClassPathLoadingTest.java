// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import static com.morvex.open.dlsdk.ClassPathChild.ENGINE;
import static com.morvex.open.dlsdk.ClassPathChild.FOLDER;
import static com.morvex.open.dlsdk.ClassPathChild.LIBRARY;
import static com.morvex.open.dlsdk.ClassPathChild.LIB_DIR;
import static com.morvex.open.dlsdk.ClassPathChild.NATIVES;
import static com.morvex.open.dlsdk.ClassPathChild.NATIVES_WITH_ENGINE;
import static com.morvex.open.dlsdk.ClassPathChild.OS;
import static com.morvex.open.dlsdk.ClassPathChild.PLATFORM;
import static com.morvex.open.dlsdk.ClassPathChild.POSIX;
import static com.morvex.open.dlsdk.ClassPathChild.SEARCH_PATH;
import static com.morvex.open.dlsdk.ClassPathChild.cacheFolder;
import static com.morvex.open.dlsdk.ClassPathChild.child;
import static com.morvex.open.dlsdk.ClassPathChild.identity;
import static com.morvex.open.dlsdk.ClassPathChild.list;
import static com.morvex.open.dlsdk.ClassPathChild.sha256;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.FileTime;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Deque;
import java.util.List;
import java.util.Set;
import java.util.regex.Pattern;
import java.util.stream.Stream;
import java.util.zip.ZipEntry;
import java.util.zip.ZipOutputStream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * TrovDownloadAPI takes the library (and the engine) from a natives jar on the class path when no folder
 * of java.library.path holds it. Each case starts JVMs of its own (ClassPathChild) with an empty
 * java.library.path and the natives jars of this build (or jars made from them) on the class path, and
 * checks which files they mapped (as the system tells them: ProcessFacts), what the cache folder holds,
 * or the UnsatisfiedLinkError they got. They run on Linux, Windows and macOS; a case that needs POSIX owners and permissions, or
 * mounts, is skipped where there are none.
 *
 * <p>Tagged every-jvm: the cases that also run on the i386 and arm64 JVMs and the newest JDK.
 */
class ClassPathLoadingTest {
    static final String USER = System.getProperty("user.name").replaceAll("[^A-Za-z0-9._-]", "_");
    static final String VERSION_FOLDER = "[0-9][A-Za-z0-9._+-]*-" + PLATFORM + "-[0-9a-f]{16}";

    /** This case's folder, removed after it (mounts in it first). */
    Path root;
    final Deque<Path> mounts = new ArrayDeque<Path>();
    int runs;

    @BeforeEach
    void makeRoot() throws IOException {
        root = Files.createTempDirectory("classpath-loading").toRealPath();
    }

    @AfterEach
    void removeRoot() throws Exception {
        while (!mounts.isEmpty()) ClassPathChild.command("umount", mounts.pop().toString());
        ClassPathChild.removeTree(root);
    }

    /** A child with an empty java.library.path, the cache in this case's folder and its temporary folder too. */
    ClassPathChild inCase(Path jar) throws IOException {
        Path tmp = Files.createDirectories(root.resolve("tmp"));
        return child().jar(jar).set("jni_pelorn.cache", root.resolve("cache")).set("java.io.tmpdir", tmp);
    }

    ClassPathChild.Result run(ClassPathChild child) throws IOException, InterruptedException {
        return child.run(root.resolve("child-" + (++runs) + ".log"));
    }

    /** A folder holding the build's stand-in engine alone. */
    Path engineFolder() throws IOException {
        Path dir = Files.createDirectories(root.resolve("engine"));
        Files.copy(LIB_DIR.resolve(ENGINE), dir.resolve(ENGINE));
        return dir;
    }

    static Set<PosixFilePermission> permissions(Path path) throws IOException {
        return Files.getPosixFilePermissions(path, LinkOption.NOFOLLOW_LINKS);
    }

    static void assertPrivate(Path path) throws IOException {
        Set<PosixFilePermission> p = permissions(path);
        assertFalse(p.contains(PosixFilePermission.GROUP_WRITE) || p.contains(PosixFilePermission.OTHERS_WRITE),
                    path + " " + PosixFilePermissions.toString(p));
    }

    @Tag("every-jvm")
    @Test
    void loadsFromTheClassPathAndReusesTheCopy() throws Exception {
        String key = cacheFolder(NATIVES_WITH_ENGINE);
        assertTrue(key.matches(VERSION_FOLDER), key);
        Path dir = root.resolve("cache").resolve(key);

        ClassPathChild child = inCase(NATIVES_WITH_ENGINE);
        ClassPathChild.Result first = run(child);
        first.assertLoaded(dir.resolve(LIBRARY), dir.resolve(ENGINE));
        assertEquals(Arrays.asList(), first.otherLines(), "nothing printed without jni_pelorn.debug");
        assertEquals(Arrays.asList(key), list(root.resolve("cache")));
        assertEquals(Arrays.asList(LIBRARY, ENGINE), list(dir), "the natives alone, no temporary file left");
        if (POSIX) {
            assertEquals("rwx------", PosixFilePermissions.toString(permissions(dir)));
            assertPrivate(dir.resolve(LIBRARY));
            assertPrivate(dir.resolve(ENGINE));
        }
        assertEquals(sha256(LIB_DIR.resolve(LIBRARY)), sha256(dir.resolve(LIBRARY)));
        assertEquals(sha256(LIB_DIR.resolve(ENGINE)), sha256(dir.resolve(ENGINE)));

        // The next JVM loads the same files, not copies of its own.
        Object library = identity(dir.resolve(LIBRARY));
        Object engine = identity(dir.resolve(ENGINE));
        run(child).assertLoaded(dir.resolve(LIBRARY), dir.resolve(ENGINE));
        assertEquals(library, identity(dir.resolve(LIBRARY)));
        assertEquals(engine, identity(dir.resolve(ENGINE)));
        assertEquals(Arrays.asList(key), list(root.resolve("cache")));
        assertEquals(Arrays.asList(LIBRARY, ENGINE), list(dir));
    }

    /**
     * The natives a case takes from the class path: the library alone, as published (the engine from a folder
     * of java.library.path; a warm start takes the cached copy without reading the jar), or with the engine
     * beside it (always read from the jar).
     */
    final class NativesCase {
        final ClassPathChild child;
        final Path library;
        final Path engine;

        NativesCase(boolean withEngine) throws IOException {
            Path jar = withEngine ? NATIVES_WITH_ENGINE : NATIVES;
            Path dir = root.resolve("cache").resolve(cacheFolder(jar));
            ClassPathChild c = inCase(jar);
            if (!withEngine) c.libraryPath(engineFolder());
            child = c;
            library = dir.resolve(LIBRARY);
            engine = withEngine ? dir.resolve(ENGINE) : root.resolve("engine").resolve(ENGINE);
        }

        ClassPathChild.Result runAndAssertLoaded() throws IOException, InterruptedException {
            ClassPathChild.Result result = run(child);
            result.assertLoaded(library, engine);
            return result;
        }
    }

    /** Bytes in the middle of the cached library changed in place, its size kept, and its time too where asked. */
    @Tag("every-jvm")
    @ParameterizedTest(name = "engine in the jar: {0}, modification time put back: {1}")
    @CsvSource({"false, false", "false, true", "true, false", "true, true"})
    void replacesAnAlteredCopyBeforeLoading(boolean withEngine, boolean timePutBack) throws Exception {
        NativesCase natives = new NativesCase(withEngine);
        natives.runAndAssertLoaded();
        FileTime time = Files.getLastModifiedTime(natives.library);
        byte[] bytes = Files.readAllBytes(natives.library);
        bytes[bytes.length / 2] ^= 1;
        try (OutputStream out = Files.newOutputStream(natives.library, StandardOpenOption.WRITE)) {
            out.write(bytes);
        }
        if (timePutBack) Files.setLastModifiedTime(natives.library, time);
        natives.runAndAssertLoaded();
        assertEquals(sha256(LIB_DIR.resolve(LIBRARY)), sha256(natives.library));
        assertEquals(withEngine ? Arrays.asList(LIBRARY, ENGINE) : Arrays.asList(LIBRARY), list(natives.library.getParent()));
    }

    /** A cached file another user could have written is replaced by one of this user's alone. */
    @ParameterizedTest(name = "{0}, engine in the jar: {2}")
    @MethodSource("foreignCopies")
    void replacesACopyOthersCouldHaveWritten(String name, String command, boolean withEngine) throws Exception {
        assumeTrue(POSIX, "POSIX owners and permissions");
        NativesCase natives = new NativesCase(withEngine);
        natives.runAndAssertLoaded();
        Object before = identity(natives.library);
        alter(command, natives.library.toString());
        natives.runAndAssertLoaded();
        assertNotEquals(before, identity(natives.library), "replaced");
        assertPrivate(natives.library);
        assertEquals(Files.getOwner(natives.library.getParent()), Files.getOwner(natives.library));
    }

    /** Runs a shell command on the files given ($1, $2); a chown that is not root's skips the case. */
    static void alter(String command, String... files) throws Exception {
        List<String> words = new ArrayList<String>(Arrays.asList("sh", "-c", command, "sh"));
        words.addAll(Arrays.asList(files));
        try {
            ClassPathChild.command(words.toArray(new String[0]));
        } catch (IOException e) {
            assumeTrue(!command.startsWith("chown"), "giving a file to another user takes root: " + e.getMessage());
            throw e;
        }
    }

    static Stream<Arguments> foreignCopies() {
        List<Arguments> cases = new ArrayList<Arguments>();
        for (boolean withEngine : new boolean[] {false, true}) {
            cases.add(Arguments.of("writable by the group", "chmod g+w \"$1\"", withEngine));
            cases.add(Arguments.of("writable by all", "chmod 777 \"$1\"", withEngine));
            cases.add(Arguments.of("owned by another user", "chown 65534 \"$1\"", withEngine));
        }
        return cases.stream();
    }

    @Test
    void severalJvmsAtOnceOnAnEmptyCacheLeaveOneCopy() throws Exception {
        Path dir = root.resolve("cache").resolve(cacheFolder(NATIVES_WITH_ENGINE));
        ClassPathChild child = inCase(NATIVES_WITH_ENGINE);
        List<Process> processes = new ArrayList<Process>();
        List<Path> logs = new ArrayList<Path>();
        for (int i = 0; i < 4; i++) {
            logs.add(root.resolve("at-once-" + i + ".log"));
            processes.add(child.start(logs.get(i)));
        }
        for (int i = 0; i < 4; i++) {
            ClassPathChild.Result result = ClassPathChild.finish(processes.get(i), logs.get(i));
            // A JVM may have loaded a copy that another replaced with the same bytes before it was checked.
            List<String> mapped = new ArrayList<String>();
            for (String file : result.mapped) mapped.add(file.replace(" (deleted)", ""));
            result.mapped.clear();
            result.mapped.addAll(mapped);
            result.assertLoaded(dir.resolve(LIBRARY), dir.resolve(ENGINE));
        }
        assertEquals(Arrays.asList(dir.getFileName().toString()), list(root.resolve("cache")));
        assertEquals(Arrays.asList(LIBRARY, ENGINE), list(dir), "one copy each, no temporary file left");
    }

    /** A JVM starts while another holds the cached natives loaded: it loads the same files. */
    @Test
    void aSecondJvmLoadsWhileTheFirstHoldsTheLibrary() throws Exception {
        Path dir = root.resolve("cache").resolve(cacheFolder(NATIVES_WITH_ENGINE));
        ClassPathChild.Held first = inCase(NATIVES_WITH_ENGINE).hold(root.resolve("holding.log"));
        ClassPathChild.Result second;
        try {
            second = run(inCase(NATIVES_WITH_ENGINE));
        } finally {
            first.process.getOutputStream().close();
            first.process.waitFor();
        }
        first.release().assertLoaded(dir.resolve(LIBRARY), dir.resolve(ENGINE));
        second.assertLoaded(dir.resolve(LIBRARY), dir.resolve(ENGINE));
        assertEquals(Arrays.asList(LIBRARY, ENGINE), list(dir));
    }

    /**
     * The cached library differs from the jar's while another JVM holds that copy loaded (by System.load:
     * bytes appended to it, which keep it loadable). A new JVM never loads the copy that differs: it
     * replaces it where the system lets it (the holder keeps its own file), or takes a folder where it can
     * write (Windows does not replace a loaded DLL).
     */
    @Test
    void aCopyThatDiffersIsNotLoadedWhileAnotherJvmHoldsIt() throws Exception {
        Path dir = root.resolve("cache").resolve(cacheFolder(NATIVES_WITH_ENGINE));
        run(inCase(NATIVES_WITH_ENGINE)).assertLoaded(dir.resolve(LIBRARY), dir.resolve(ENGINE));
        Files.write(dir.resolve(LIBRARY), new byte[] {0}, StandardOpenOption.APPEND);
        ClassPathChild.Held holder = child().set("jni_pelorn.test.load",
                                                 dir.resolve(ENGINE) + File.pathSeparator + dir.resolve(LIBRARY))
                                         .hold(root.resolve("holding.log"));
        ClassPathChild.Result other;
        try {
            ClassPathChild.Result held = new ClassPathChild.Result(
                new String(Files.readAllBytes(holder.log), StandardCharsets.UTF_8));
            assumeTrue(held.probe.get(0).equals("loaded"), "this system loads no library with bytes appended: "
                                                              + held.shown);
            other = run(inCase(NATIVES_WITH_ENGINE));
        } finally {
            holder.process.getOutputStream().close();
            holder.process.waitFor();
        }
        holder.release();
        assertEquals("loaded", other.probe.isEmpty() ? "" : other.probe.get(0), other.shown);
        assertEquals(2, other.mapped.size(), other.shown);
        for (String file : other.mapped) {
            Path mapped = Paths.get(file);
            assertEquals(sha256(LIB_DIR.resolve(mapped.getFileName())), sha256(mapped), file + ": " + other.shown);
        }
    }

    /**
     * Without jni_pelorn.cache: the user's cache folder of each system, with the variable that names it set
     * (a value starting with '/' is a folder of this case) or not. A row of another system is skipped.
     */
    @ParameterizedTest(name = "{0}: {1}={2}")
    @MethodSource("userCaches")
    void defaultCacheFolder(String os, String variable, String value, String expected) throws Exception {
        assumeTrue(os.equals(OS), "a case of " + os);
        Path home = Files.createDirectories(root.resolve("home"));
        ClassPathChild child = child().jar(NATIVES_WITH_ENGINE).set("user.home", home)
                                   .set("java.io.tmpdir", Files.createDirectories(root.resolve("tmp")));
        if (value != null) child.env(variable, value.startsWith("/") ? root.resolve(value.substring(1)) : value);
        Path dir = root.resolve(expected).resolve("jni_pelorn").resolve(cacheFolder(NATIVES_WITH_ENGINE));
        run(child).assertLoaded(dir.resolve(LIBRARY), dir.resolve(ENGINE));
    }

    static Stream<Arguments> userCaches() {
        return Stream.of(Arguments.of("linux", "XDG_CACHE_HOME", "/xdg", "xdg"),
                         Arguments.of("linux", "XDG_CACHE_HOME", null, "home/.cache"),
                         Arguments.of("linux", "XDG_CACHE_HOME", "relative", "home/.cache"),
                         Arguments.of("macos", "XDG_CACHE_HOME", "/xdg", "home/Library/Caches"),
                         Arguments.of("windows", "LOCALAPPDATA", "/local", "local"),
                         Arguments.of("windows", "LOCALAPPDATA", null, "home/AppData/Local"));
    }

    /** A jar with the library alone, and an engine found: by the property, beside it, on the paths. */
    @ParameterizedTest(name = "{0}")
    @MethodSource("engines")
    void engineFoundBy(String name, String where) throws Exception {
        Path engines = engineFolder();
        Path jar = where.equals("property over the jar's") ? NATIVES_WITH_ENGINE : NATIVES;
        ClassPathChild child = inCase(jar);
        Path dir = root.resolve("cache").resolve(cacheFolder(NATIVES));
        Path engine = engines.resolve(ENGINE);
        switch (where) {
            case "property":
            case "property over the jar's":
                child.set("jni_pelorn.engine", engine);
                break;
            case "java.library.path":
                child.libraryPath(engines);
                break;
            case "system's search":
                // Windows searches PATH for the other DLLs of a process, beside its own.
                child.env(SEARCH_PATH, OS.equals("windows") ? engines + File.pathSeparator + System.getenv("PATH") : engines);
                break;
            case "own jar":
                // A team's own jar, with the engine in the same resource folder and no descriptor.
                Path own = root.resolve("engine.jar");
                try (OutputStream file = Files.newOutputStream(own); ZipOutputStream zip = new ZipOutputStream(file)) {
                    zip.putNextEntry(new ZipEntry(FOLDER + ENGINE));
                    zip.write(Files.readAllBytes(engine));
                    zip.closeEntry();
                }
                child.jar(own);
                dir = root.resolve("cache").resolve(cacheFolder(NATIVES_WITH_ENGINE));
                engine = dir.resolve(ENGINE);
                break;
            default:
                throw new IllegalArgumentException(where);
        }
        run(child).assertLoaded(dir.resolve(LIBRARY), engine);
        List<String> cached = list(dir);
        assertEquals(where.equals("own jar") ? Arrays.asList(LIBRARY, ENGINE) : Arrays.asList(LIBRARY), cached);
    }

    static Stream<Arguments> engines() {
        return Stream.of(Arguments.of("jni_pelorn.engine", "property"),
                         Arguments.of("jni_pelorn.engine, over the one in the jar", "property over the jar's"),
                         Arguments.of("beside the library in a jar of its own", "own jar"),
                         Arguments.of("a folder of java.library.path", "java.library.path"),
                         Arguments.of("the system's search (" + SEARCH_PATH + ")", "system's search"));
    }

    @Test
    void engineFoundNowhere() throws Exception {
        ClassPathChild.Result result = run(inCase(NATIVES));
        result.assertFailed("Cannot load " + root.resolve("cache").resolve(cacheFolder(NATIVES)).resolve(LIBRARY),
                            "Took " + LIBRARY + " from the class path (natives " + PLATFORM,
                            "the engine " + ENGINE + " left to the system's search",
                            "The system said: ", ENGINE,
                            "Likely reason: the system finds the engine " + ENGINE + " nowhere",
                            "-Djni_pelorn.engine=FILE");
        assertTrue(result.cause.startsWith(UnsatisfiedLinkError.class.getName() + ": "), result.shown);
    }

    @Test
    void enginePropertyNamingNoFile() throws Exception {
        Path missing = root.resolve("no-such-engine.so");
        run(inCase(NATIVES_WITH_ENGINE).set("jni_pelorn.engine", missing))
            .assertFailed("jni_pelorn.engine names " + missing + ", which is not a file");
    }

    /**
     * Cache folders that cannot serve (tmpfs mounts, made as root: root writes anything whatever the
     * permission bits): the natives go to this user's own folder of java.io.tmpdir; where that cannot
     * serve either, the error says what was tried and which property to set.
     */
    @ParameterizedTest(name = "cache {0}, java.io.tmpdir {1}")
    @MethodSource("unusableFolders")
    void unusableCacheFolder(String cacheMount, String tmpMount, String... failure) throws Exception {
        Path cache = mount("cache-mount", cacheMount).resolve("cache");
        Path tmp = tmpMount == null ? Files.createDirectories(root.resolve("tmp")) : mount("tmp-mount", tmpMount);
        String key = cacheFolder(NATIVES_WITH_ENGINE);
        ClassPathChild.Result result = run(child().jar(NATIVES_WITH_ENGINE).set("jni_pelorn.cache", cache)
                                                .set("java.io.tmpdir", tmp));
        if (failure.length == 0) {
            Path dir = tmp.resolve("jni_pelorn-" + USER).resolve(key);
            result.assertLoaded(dir.resolve(LIBRARY), dir.resolve(ENGINE));
            assertEquals("rwx------", PosixFilePermissions.toString(permissions(dir.getParent())));
        } else {
            List<String> texts = new ArrayList<String>(Arrays.asList(failure));
            texts.add("Tried " + cache.resolve(key) + ": ");
            texts.add("Tried " + tmp.resolve("jni_pelorn-" + USER).resolve(key) + ": ");
            texts.add("Set -Djni_pelorn.cache=FOLDER to a folder of your own");
            result.assertFailed(texts.toArray(new String[0]));
        }
    }

    static Stream<Arguments> unusableFolders() {
        String[] loads = {};
        return Stream.of(Arguments.of("ro", null, loads), Arguments.of("noexec", null, loads),
                         Arguments.of("noexec", "noexec", new String[] {"on a noexec mount", "not noexec"}),
                         Arguments.of("ro", "ro", new String[] {"read-only file system", "writable"}));
    }

    /** Mounts a small tmpfs with OPTIONS at a new folder NAME of this case, or skips the case. */
    Path mount(String name, String options) throws Exception {
        Path at = Files.createDirectories(root.resolve(name));
        try {
            ClassPathChild.command("mount", "-t", "tmpfs", "-o", options + ",size=64m,mode=0700", "tmpfs", at.toString());
        } catch (IOException e) {
            assumeTrue(false, "a tmpfs cannot be mounted here (it takes root and a kernel that lets us): " + e.getMessage());
        }
        mounts.push(at);
        return at;
    }

    /** A version folder someone else could have made is not used: the natives go to java.io.tmpdir. */
    @ParameterizedTest(name = "{0}")
    @MethodSource("foreignFolders")
    void refusesAFolderOthersCouldHaveWritten(String name, String command) throws Exception {
        assumeTrue(POSIX, "POSIX owners and permissions");
        String key = cacheFolder(NATIVES_WITH_ENGINE);
        Path planted = Files.createDirectories(root.resolve("cache").resolve(key));
        Files.copy(LIB_DIR.resolve(LIBRARY), planted.resolve(LIBRARY));
        Files.copy(LIB_DIR.resolve(ENGINE), planted.resolve(ENGINE));
        alter(command, planted.toString(), root.toString());
        ClassPathChild.Result result = run(inCase(NATIVES_WITH_ENGINE)
                                               .set("jni_pelorn.debug", "true"));
        Path dir = root.resolve("tmp").resolve("jni_pelorn-" + USER).resolve(key);
        result.assertLoaded(dir.resolve(LIBRARY), dir.resolve(ENGINE));
        assertTrue(result.output.contains("jni_pelorn: cannot use " + planted + ": refused: "), result.shown);
    }

    static Stream<Arguments> foreignFolders() {
        return Stream.of(Arguments.of("owned by another user", "chown -R 65534 \"$1\""),
                         Arguments.of("writable by all", "chmod 777 \"$1\""),
                         Arguments.of("a symbolic link", "mv \"$1\" \"$2/elsewhere\" && ln -s \"$2/elsewhere\" \"$1\""));
    }

    @Test
    void nativesOfAnotherPlatformOnly() throws Exception {
        String other = PLATFORM.equals("windows-x86") ? "macos-arm64" : "windows-x86";
        Path jar = ClassPathChild.rewrite(NATIVES, root.resolve("other.jar"), (entry, bytes) -> {
            String text = new String(bytes, StandardCharsets.ISO_8859_1);
            if (entry.endsWith("natives.properties")) bytes = text.replace(PLATFORM, other).getBytes(StandardCharsets.ISO_8859_1);
            return new Object[] {entry.replace("/" + PLATFORM + "/", "/" + other + "/"), bytes};
        });
        String version = ClassPathChild.descriptor(NATIVES).getProperty("version");
        run(inCase(jar)).assertFailed(
            "the class path holds natives for " + other + ", none for this JVM's platform " + PLATFORM,
            "Put jni_pelorn-api-" + version + "-natives-" + PLATFORM + ".jar (Maven classifier natives-" + PLATFORM
                + ") on the class path",
            "windows-x86 needs a 32-bit JVM", "System.loadLibrary(\"jni_pelorn\") found none either");
    }

    /** A jar whose descriptor names another version than the API's. */
    Path ofVersion(String version) throws IOException {
        String ours = ClassPathChild.descriptor(NATIVES_WITH_ENGINE).getProperty("version");
        return ClassPathChild.rewrite(NATIVES_WITH_ENGINE, root.resolve("natives-" + version + ".jar"), (entry, bytes) -> {
            if (entry.endsWith("natives.properties")) {
                bytes = new String(bytes, StandardCharsets.ISO_8859_1).replace("version=" + ours, "version=" + version)
                            .getBytes(StandardCharsets.ISO_8859_1);
            }
            return new Object[] {entry, bytes};
        });
    }

    /** Natives of another version are passed over for those of the API's own; alone, the error names both. */
    @Test
    void nativesOfAnotherVersion() throws Exception {
        String ours = ClassPathChild.descriptor(NATIVES_WITH_ENGINE).getProperty("version");
        Path older = ofVersion("0.0.9");
        Path newer = ofVersion("99.0");
        Path dir = root.resolve("cache").resolve(cacheFolder(NATIVES_WITH_ENGINE));
        run(inCase(older).jar(NATIVES_WITH_ENGINE).jar(newer)).assertLoaded(dir.resolve(LIBRARY), dir.resolve(ENGINE));
        assertEquals(Arrays.asList(dir.getFileName().toString()), list(root.resolve("cache")));

        run(inCase(older).jar(newer)).assertFailed(
            "Cannot load " + LIBRARY + " for com.morvex.open.dlsdk.TrovDownloadAPI " + ours
                + " from the class path: it holds natives for " + PLATFORM + " of another version only:",
            "version 0.0.9 in jar:" + older.toFile().toURI() + "!/", "version 99.0 in jar:" + newer.toFile().toURI() + "!/",
            "The natives must be of the API's own version, " + ours + ".",
            "Put jni_pelorn-api-" + ours + "-natives-" + PLATFORM + ".jar (Maven classifier natives-" + PLATFORM
                + ") on the class path in their place.");
    }

    /**
     * Each class loader that loads the class gets the library, on both routes: the application's, two more
     * alive at once, then four made and dropped in turn, every method called through each. Those after
     * the first take hard links of their own, which the system maps as the same file; the next run reuses
     * them. With the library alone in the jar, every class loader after the first finds it cached: a
     * warm start.
     */
    @Tag("every-jvm")
    @ParameterizedTest(name = "{0}")
    @ValueSource(strings = {"class path", "class path, library alone (warm starts)", "java.library.path"})
    void everyClassLoaderGetsTheLibrary(String route) throws Exception {
        ClassPathChild child;
        Path library;
        Path engine;
        if (route.startsWith("class path")) {
            NativesCase natives = new NativesCase(route.equals("class path"));
            child = natives.child.args("loaders", 4, route.equals("class path") ? NATIVES_WITH_ENGINE : NATIVES);
            library = natives.library;
            engine = natives.engine;
        } else {
            Path lib = engineFolder();
            Files.copy(LIB_DIR.resolve(LIBRARY), lib.resolve(LIBRARY));
            child = child().set("jni_pelorn.cache", root.resolve("cache")).libraryPath(lib).args("loaders", 4)
                        .set("java.io.tmpdir", Files.createDirectories(root.resolve("tmp")));
            library = lib.resolve(LIBRARY);
            engine = lib.resolve(ENGINE);
        }
        List<String> files = null;
        for (int run = 1; run <= 2; run++) {
            ClassPathChild.Result result = run(child);
            result.assertLoaded(library, engine);
            assertEquals(7, result.loaders.size(), result.shown);
            for (String line : result.loaders) assertTrue(line.matches("[a-z 0-9]+: 17 calls, version 0 .+"), line);
            // The cache's one version folder: the natives (class path) and the files of the loaders' own.
            List<String> cache = list(root.resolve("cache"));
            assertEquals(1, cache.size(), cache.toString());
            List<String> now = list(root.resolve("cache").resolve(cache.get(0)));
            List<String> own = new ArrayList<String>(now);
            own.removeAll(Arrays.asList(LIBRARY, ENGINE));
            // Two alive with the application's at once: at least two of their own; at most one per loader made.
            assertTrue(own.size() >= 2 && own.size() <= 6, now.toString());
            int dot = LIBRARY.lastIndexOf('.');
            String ofItsOwn = Pattern.quote(LIBRARY.substring(0, dot)) + "-[0-9]+" + Pattern.quote(LIBRARY.substring(dot));
            for (String name : own) assertTrue(name.matches(ofItsOwn), name);
            if (files != null) assertEquals(files, now, "the next run makes no new ones");
            files = now;
        }
    }

    /** Where no file of its own can be made for a further class loader, the error says so and why. */
    @Test
    void noFileOfItsOwnForAFurtherClassLoader() throws Exception {
        Path lib = engineFolder();
        Files.copy(LIB_DIR.resolve(LIBRARY), lib.resolve(LIBRARY));
        Path notAFolder = Files.write(root.resolve("not-a-folder"), new byte[1]);
        ClassPathChild.Result result = run(child().libraryPath(lib).set("jni_pelorn.cache", notAFolder)
                                               .set("java.io.tmpdir", notAFolder).args("loaders", 0));
        assertEquals("failed", result.probe.get(0), result.shown);
        String message = String.join("\n", result.message);
        for (String text : Arrays.asList(
                 "Cannot load " + LIBRARY + " for com.morvex.open.dlsdk.TrovDownloadAPI for this class loader: another"
                     + " class loader of this JVM has loaded " + lib.resolve(LIBRARY),
                 "no link or copy of it could be made for this one.", "Tried " + notAFolder + File.separator,
                 "cannot make the folder", "Set -Djni_pelorn.cache=FOLDER")) {
            assertTrue(message.contains(text), text + " in\n" + result.shown);
        }
        assertEquals(1, result.loaders.size(), result.shown);
        assertTrue(result.loaders.get(0).startsWith("application: 17 calls, version 0 "), result.shown);
    }

    /**
     * A jar whose file differs from what it should hold: the library this API was released with is checked
     * against its recorded size and CRC-32, another file (the engine) against the descriptor's SHA-256.
     */
    @ParameterizedTest(name = "{0}")
    @CsvSource({"libjni_pelorn, the library this API was released with", "libpelorn, its SHA-256 in natives.properties"})
    void aDamagedJarIsNotLoaded(String damaged, String against) throws Exception {
        String file = System.mapLibraryName(damaged.replaceFirst("^lib", ""));
        Path jar = ClassPathChild.rewrite(NATIVES_WITH_ENGINE, root.resolve("damaged.jar"), (entry, bytes) -> {
            if (entry.endsWith("/" + file)) bytes[bytes.length / 2] ^= 1;
            return new Object[] {entry, bytes};
        });
        Path dir = root.resolve("cache").resolve(cacheFolder(NATIVES_WITH_ENGINE));
        run(inCase(jar)).assertFailed("does not match " + against, "the natives jar is damaged");
        assertFalse(list(dir).contains(file), "nothing of the damaged jar kept");
        for (String name : list(dir)) assertFalse(name.endsWith(".tmp"), name);
    }

    /** A warm start takes this release's library from the cache without reading the natives jar. */
    @Test
    void aWarmStartReadsNoJar() throws Exception {
        NativesCase natives = new NativesCase(false);
        natives.child.set("jni_pelorn.debug", "true");
        ClassPathChild.Result cold = natives.runAndAssertLoaded();
        ClassPathChild.Result warm = natives.runAndAssertLoaded();
        assertSteps(cold, "no warm start", "natives " + PLATFORM + " ", "extracted " + natives.library);
        assertSteps(warm, "warm start: " + natives.library + " is this release's library", "loaded");
        assertFalse(warm.output.contains("jni_pelorn: natives "), warm.shown);
        assertFalse(warm.output.contains("looking on the class path"), warm.shown);
    }

    @Test
    void debugLinesTellEachStep() throws Exception {
        ClassPathChild child = inCase(NATIVES_WITH_ENGINE).set("jni_pelorn.debug", "true");
        Path dir = root.resolve("cache").resolve(cacheFolder(NATIVES_WITH_ENGINE));
        ClassPathChild.Result first = run(child);
        first.assertLoaded(dir.resolve(LIBRARY), dir.resolve(ENGINE));
        ClassPathChild.Result second = run(child);
        second.assertLoaded(dir.resolve(LIBRARY), dir.resolve(ENGINE));
        for (ClassPathChild.Result r : Arrays.asList(first, second)) {
            for (String line : r.otherLines()) assertTrue(line.startsWith("jni_pelorn: "), line + " in\n" + r.shown);
        }
        assertSteps(first, "looking for " + LIBRARY + " in java.library.path []",
                    "not in java.library.path; looking on the class path for " + FOLDER + "natives.properties",
                    "natives " + PLATFORM + " ", "engine: the engine " + ENGINE + " beside it in ",
                    "extracting into " + dir, "extracted " + dir.resolve(LIBRARY), "extracted " + dir.resolve(ENGINE),
                    "loading the engine " + dir.resolve(ENGINE), "loading " + dir.resolve(LIBRARY), "loaded");
        assertSteps(second, dir.resolve(LIBRARY) + " is there, the same as the class path's",
                    dir.resolve(ENGINE) + " is there, the same as the class path's", "loaded");
        assertFalse(second.output.contains("extracted"), second.shown);
    }

    static void assertSteps(ClassPathChild.Result result, String... steps) {
        for (String step : steps) {
            boolean found = false;
            for (String line : result.otherLines()) found |= line.startsWith("jni_pelorn: " + step);
            assertTrue(found, step + " in\n" + result.shown);
        }
    }
}
