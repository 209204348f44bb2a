// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.morvex.open.dlsdk.testing.ChildOutput;
import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * How TrovDownloadAPI, on a 64-bit JVM, loads the surrogate in the place of a 32-bit engine. Each case
 * starts a JVM of its own (LoadProbe: the first use of the class, one call through the whole chain),
 * lays out the library, the surrogate's folder (the library of the engine's file name and the host) and
 * the engine as a user would, and learns from the system which files that JVM mapped: the surrogate from
 * a folder of the cache holding its host and engine.path, never the 32-bit engine.
 *
 * <p>System properties of the suite: jni_pelorn.test.java (the JVM, its words joined by '|'),
 * jni_pelorn.test.surrogate.stage (a folder with the library and the surrogate's folder beside it),
 * jni_pelorn.test.surrogate.natives (a natives jar holding the library and the surrogate's folder),
 * jni_pelorn.test.surrogate.engine (the 32-bit stand-in engine), jni_pelorn.test.engine64 (the stand-in
 * engine of this JVM's architecture).
 */
class SurrogateLoadingTest {
    static final String LIBRARY = System.mapLibraryName("jni_pelorn");
    static final String ENGINE = System.mapLibraryName("pelorn");
    static final boolean WINDOWS = System.getProperty("os.name").startsWith("Windows");
    static final String FOLDER = "jni_pelorn-surrogate";
    static final String HOST = WINDOWS ? "jni_pelorn-host.exe" : "jni_pelorn-host";
    static final Path STAGE = Paths.get(property("jni_pelorn.test.surrogate.stage"));
    static final Path NATIVES = Paths.get(property("jni_pelorn.test.surrogate.natives"));
    static final Path ENGINE32 = Paths.get(property("jni_pelorn.test.surrogate.engine"));
    static final Path ENGINE64 = Paths.get(property("jni_pelorn.test.engine64"));

    static String property(String name) {
        String value = System.getProperty(name, "");
        if (value.isEmpty()) throw new IllegalStateException(name + " is not set");
        return value;
    }

    /** What a case's child JVM saw: its output, the probe's lines, the files it mapped. */
    static final class Run {
        final String shown;
        final List<String> probe;
        final List<Path> mapped;

        Run(String shown, List<String> probe, List<Path> mapped) {
            this.shown = shown;
            this.probe = probe;
            this.mapped = mapped;
        }

        void assertLoaded() {
            assertEquals("loaded", probe.get(0), shown);
        }

        /** The one surrogate mapped: a file of the engine's name in a folder of CACHE. */
        Path surrogate(Path cache) throws IOException {
            List<Path> engines = mapped.stream().filter(p -> p.getFileName().toString().equals(ENGINE))
                                     .collect(Collectors.toList());
            assertEquals(1, engines.size(), shown);
            Path surrogate = engines.get(0);
            assertEquals(cache.toRealPath(), surrogate.getParent().getParent(), shown);
            return surrogate;
        }

        Path library() {
            return mapped.stream().filter(p -> p.getFileName().toString().equals(LIBRARY)).findFirst()
                .orElseThrow(() -> new AssertionError(shown));
        }

        String message() {
            return probe.stream().filter(l -> l.startsWith("message ")).map(l -> l.substring(8))
                .collect(Collectors.joining("\n"));
        }
    }

    /** A folder holding the library and, as given, the surrogate's library and host. */
    static Path library(Path dir, boolean surrogateLibrary, boolean host) throws IOException {
        Files.createDirectories(dir.resolve(FOLDER));
        Files.copy(STAGE.resolve(LIBRARY), dir.resolve(LIBRARY));
        if (surrogateLibrary) copy(STAGE.resolve(FOLDER).resolve(ENGINE), dir.resolve(FOLDER).resolve(ENGINE));
        if (host) copy(STAGE.resolve(FOLDER).resolve(HOST), dir.resolve(FOLDER).resolve(HOST));
        return dir;
    }

    static void copy(Path from, Path to) throws IOException {
        Files.copy(from, to, StandardCopyOption.COPY_ATTRIBUTES);
    }

    /**
     * Starts LoadProbe with the library path PATH (folders), the class path given extra jars, and the
     * engine property ENGINE (or none), with the cache CACHE.
     */
    static Run run(Path cache, List<Path> path, Path natives, Path engine) throws Exception {
        List<String> command = new ArrayList<>(Arrays.asList(property("jni_pelorn.test.java").split("\\|")));
        String classPath = System.getProperty("java.class.path") + (natives == null ? "" : File.pathSeparator + natives);
        command.addAll(Arrays.asList("-Xcheck:jni", "-Djni_pelorn.cache=" + cache,
            "-Djava.library.path=" + path.stream().map(Path::toString).collect(Collectors.joining(File.pathSeparator))));
        if (engine != null) command.add("-Djni_pelorn.engine=" + engine);
        command.addAll(Arrays.asList("-cp", classPath, LoadProbe.class.getName(), "api"));
        ProcessBuilder child = new ProcessBuilder(command);
        child.environment().remove("LD_LIBRARY_PATH");
        String shown = ChildOutput.run(child);
        List<String> probe = Arrays.stream(shown.split("\\R")).filter(l -> l.startsWith("probe: "))
                                 .map(l -> l.substring(7)).collect(Collectors.toList());
        List<Path> mapped = new ArrayList<>();
        for (String line : probe) {
            if (line.startsWith("mapped ")) mapped.add(Paths.get(line.substring(7).replace(" (deleted)", "")).toRealPath());
        }
        assertFalse(probe.stream().anyMatch(l -> l.startsWith("unknown ")), shown);
        return new Run(shown, probe, mapped);
    }

    /** The surrogate's folder in the cache holds the host as shipped and engine.path naming ENGINE. */
    static void assertFolderServes(Run run, Path surrogate, Path engine) throws IOException {
        Path folder = surrogate.getParent();
        assertArrayEquals(Files.readAllBytes(STAGE.resolve(FOLDER).resolve(HOST)), Files.readAllBytes(folder.resolve(HOST)),
                          run.shown);
        assertEquals(engine.toAbsolutePath().toString(),
                     new String(Files.readAllBytes(folder.resolve("engine.path")), StandardCharsets.UTF_8), run.shown);
        assertNotEquals(engine.toRealPath(), surrogate, run.shown);
    }

    // --- Loaded: the surrogate in the engine's place, from the library's folder or a natives jar --------

    /** How the library and the engine are laid out: through java.library.path or the class path. */
    static Stream<Arguments> layouts() {
        return Stream.of(Arguments.of("library path, the engine named by jni_pelorn.engine", false, true),
                         Arguments.of("library path, the engine in another folder of java.library.path", false, false),
                         Arguments.of("natives jar, the engine named by jni_pelorn.engine", true, true),
                         Arguments.of("natives jar, the engine in a folder of java.library.path", true, false));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("layouts")
    void theSurrogateIsLoadedInTheEnginesPlace(String name, boolean jar, boolean named, @TempDir Path dir)
        throws Exception {
        Path engines = Files.createDirectories(dir.resolve("engines"));
        Path engine = Files.copy(ENGINE32, engines.resolve(ENGINE));
        List<Path> path = new ArrayList<>();
        if (!jar) path.add(library(dir.resolve("lib"), true, true));
        if (!named) path.add(engines);
        Path cache = dir.resolve("cache");
        Run run = run(cache, path, jar ? NATIVES : null, named ? engine : null);
        run.assertLoaded();
        Path surrogate = run.surrogate(cache);
        assertFolderServes(run, surrogate, engine);
        Path expectedLibrary = jar ? null : dir.resolve("lib").resolve(LIBRARY).toRealPath();
        if (jar) {
            assertTrue(run.library().startsWith(cache.toRealPath()), run.shown);
            assertNotEquals(surrogate.getParent(), run.library().getParent(), run.shown);
        } else {
            assertEquals(expectedLibrary, run.library(), run.shown);
        }
    }

    @Test
    void eachEngineHasAFolderOfItsOwnAndAChangedHostIsReplaced(@TempDir Path dir) throws Exception {
        Path lib = library(dir.resolve("lib"), true, true);
        Path cache = dir.resolve("cache");
        Path first = Files.copy(ENGINE32, Files.createDirectories(dir.resolve("first")).resolve(ENGINE));
        Path second = Files.copy(ENGINE32, Files.createDirectories(dir.resolve("second")).resolve(ENGINE));
        Run one = run(cache, Arrays.asList(lib), null, first);
        one.assertLoaded();
        Run two = run(cache, Arrays.asList(lib), null, second);
        two.assertLoaded();
        Path forFirst = one.surrogate(cache);
        Path forSecond = two.surrogate(cache);
        assertNotEquals(forFirst.getParent(), forSecond.getParent(), two.shown);
        assertFolderServes(one, forFirst, first);
        assertFolderServes(two, forSecond, second);

        // A host changed in place, its size kept, is written again before the surrogate runs it.
        Path host = forFirst.getParent().resolve(HOST);
        byte[] changed = Files.readAllBytes(host);
        changed[changed.length / 2] ^= 1;
        writeOnceFree(host, changed);
        Run again = run(cache, Arrays.asList(lib), null, first);
        again.assertLoaded();
        assertEquals(forFirst, again.surrogate(cache), again.shown);
        assertFolderServes(again, forFirst, first);
    }

    /**
     * Writes FILE once no process runs it any more: on Windows the host of a JVM that has ended may
     * still be running for a moment, and a running program's file cannot be written.
     */
    static void writeOnceFree(Path file, byte[] bytes) throws IOException, InterruptedException {
        for (int attempt = 1;; attempt++) {
            try {
                Files.write(file, bytes);
                return;
            } catch (IOException e) {
                if (attempt == 600) throw e;
                Thread.sleep(100);
            }
        }
    }

    @Test
    void anEngineOfThisJvmsArchitectureStaysInProcessBesideASurrogate(@TempDir Path dir) throws Exception {
        Path lib = library(dir.resolve("lib"), true, true);
        Files.copy(ENGINE64, lib.resolve(ENGINE));
        Path cache = dir.resolve("cache");
        Run run = run(cache, Arrays.asList(lib), null, null);
        run.assertLoaded();
        assertEquals(Arrays.asList(lib.resolve(LIBRARY).toRealPath(), lib.resolve(ENGINE).toRealPath()),
                     run.mapped.stream().sorted().collect(Collectors.toList()), run.shown);
        assertFalse(Files.exists(cache), run.shown);
    }

    // --- Not loaded: a 32-bit engine with no surrogate at hand ----------------------------------------

    static Stream<Arguments> withoutASurrogate() {
        return Stream.of(Arguments.of("no surrogate's folder beside the library", false, false),
                         Arguments.of("the surrogate's folder without its host", true, false),
                         Arguments.of("the surrogate's folder without its library", false, true));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("withoutASurrogate")
    void aThirtyTwoBitEngineWithoutASurrogateIsNeverLoaded(String name, boolean surrogateLibrary, boolean host,
                                                           @TempDir Path dir) throws Exception {
        Path lib = library(dir.resolve("lib"), surrogateLibrary, host);
        Path cache = dir.resolve("cache");
        Run run = run(cache, Arrays.asList(lib), null, ENGINE32);
        assertEquals("failed", run.probe.get(0), run.shown);
        String message = run.message();
        for (String part : Arrays.asList("Cannot load " + LIBRARY, "the engine " + ENGINE32.toAbsolutePath(),
                                         " is a 32-bit x86 library", "this JVM is 64-bit x86_64",
                                         LIBRARY + " is a 64-bit x86_64 library",
                                         "What to do: let the surrogate run the engine in a 32-bit x86 host process",
                                         "put the folder " + FOLDER + " (" + ENGINE + " and " + HOST + ")")) {
            assertTrue(message.contains(part), part + " in\n" + run.shown);
        }
        // Refused before the system was asked: no report of its own, nothing of the engine's name mapped.
        assertTrue(run.probe.contains("cause none"), run.shown);
        assertTrue(run.mapped.stream().noneMatch(p -> p.getFileName().toString().equals(ENGINE)), run.shown);
        assertFalse(Files.exists(cache), run.shown);
    }
}
