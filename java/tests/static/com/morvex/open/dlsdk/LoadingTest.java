// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import com.morvex.open.dlsdk.testing.ChildOutput;
import com.morvex.open.dlsdk.testing.ProcessFacts;
import java.io.BufferedReader;
import java.io.File;
import java.io.IOException;
import java.io.StringReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryNotEmptyException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.Deque;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * How TrovDownloadAPI finds and loads the library and the engine. Each case lays out folders of
 * libraries, starts a JVM of its own (the one this suite runs on, under -Xcheck:jni) with a
 * java.library.path over them, and learns from the system which files that JVM mapped (/proc/self/maps on
 * Linux, lsof on macOS, the module list on Windows: ProcessFacts), or the UnsatisfiedLinkError it got
 * (LoadProbe). A case whose system cannot tell which files were mapped is skipped there, saying so.
 *
 * <p>The libraries are this build's, from the java.library.path of the suite's own JVM; copies of the
 * library are altered by ElfFixtures.
 */
class LoadingTest {
    /** What a folder of a case holds. */
    enum Lib {
        LIBRARY, LIBRARY_WITHOUT_RUN_PATH, LIBRARY_OF_OTHER_WORD_SIZE, LIBRARY_NEEDING_NEWER_C, ENGINE
    }

    static final String LIBRARY = System.mapLibraryName("jni_pelorn");
    static final String ENGINE = System.mapLibraryName("pelorn");
    static final Path BUILT = builtLibraries();

    /** Where a case can run: everywhere, or where the platform gives it what it needs. */
    enum Where {
        ANYWHERE,
        /** ELF files, LD_LIBRARY_PATH. */
        LINUX,
        /** A library that finds the engine beside it by its run path: not on Windows. */
        RUN_PATH;

        boolean here() {
            String os = System.getProperty("os.name");
            return this == ANYWHERE || (this == LINUX ? os.startsWith("Linux") : !os.startsWith("Windows"));
        }
    }

    /**
     * One case: the folders to make (name, then what each holds), the java.library.path over them (a
     * folder's name, or an entry taken as it is: "", "missing", "file"), the folder the child starts in
     * (null: the one holding the case's folders), LD_LIBRARY_PATH for the child (a folder or null), how
     * the child loads ("api", "plain", "own-lookup" with the library of the folder named by target,
     * "two-loaders"), and what it must see.
     */
    static final class Case {
        final String name;
        final Where where;
        final Map<String, List<Lib>> folders;
        final List<String> path;
        final String workDir;
        final String ldLibraryPath;
        final String mode;
        final String target;
        final Expect expect;

        Case(String name, Where where, Map<String, List<Lib>> folders, List<String> path, String workDir,
             String ldLibraryPath, String mode, String target, Expect expect) {
            this.name = name;
            this.where = where;
            this.folders = folders;
            this.path = path;
            this.workDir = workDir;
            this.ldLibraryPath = ldLibraryPath;
            this.mode = mode;
            this.target = target;
            this.expect = expect;
        }

        @Override
        public String toString() {
            return name;
        }
    }

    /**
     * Loaded, with the library and the engine mapped from the folders named (the same one, or the
     * engine's own); or failed, with a text of the system's report and texts of the message.
     */
    static final class Expect {
        final String loadedFrom;
        final String engineFrom;
        final List<String> message;
        final String reported;

        Expect(String loadedFrom, String engineFrom, List<String> message, String reported) {
            this.loadedFrom = loadedFrom;
            this.engineFrom = engineFrom;
            this.message = message;
            this.reported = reported;
        }

        static Expect loadedFrom(String folder) {
            return new Expect(folder, folder, Lists.of(), null);
        }

        static Expect loadedFrom(String folder, String engineFolder) {
            return new Expect(folder, engineFolder, Lists.of(), null);
        }

        static Expect failed(String reported, String... message) {
            return new Expect(null, null, Lists.of(message), reported);
        }
    }

    /** The folders of a case, by name, with what each holds. */
    static Map<String, List<Lib>> folders(String name, List<Lib> libs) {
        Map<String, List<Lib>> folders = new LinkedHashMap<>();
        folders.put(name, libs);
        return folders;
    }

    static Map<String, List<Lib>> folders(String name1, List<Lib> libs1, String name2, List<Lib> libs2) {
        Map<String, List<Lib>> folders = folders(name1, libs1);
        folders.put(name2, libs2);
        return folders;
    }

    static Map<String, List<Lib>> folders(String name1, List<Lib> libs1, String name2, List<Lib> libs2,
                                          String name3, List<Lib> libs3) {
        Map<String, List<Lib>> folders = folders(name1, libs1, name2, libs2);
        folders.put(name3, libs3);
        return folders;
    }

    static final List<Lib> BOTH = Lists.of(Lib.LIBRARY, Lib.ENGINE);
    static final boolean WINDOWS = System.getProperty("os.name").startsWith("Windows");
    /** Windows names no file when a DLL's dependency is missing. */
    static final String ENGINE_MISSING = WINDOWS ? "Can't find dependent libraries" : ENGINE;

    static Stream<Case> cases() {
        return Stream.of(
            new Case("library and engine in one folder", Where.ANYWHERE, folders("a", BOTH), Lists.of("a"), null,
                     null, "api", null, Expect.loadedFrom("a")),
            // LD_LIBRARY_PATH comes before the run path $ORIGIN in the system's search: the engine
            // loaded first by its full path is the one bound all the same.
            new Case("the engine beside the library wins over another on LD_LIBRARY_PATH", Where.LINUX,
                     folders("a", BOTH, "other", Lists.of(Lib.ENGINE)), Lists.of("a"), null, "other", "api", null,
                     Expect.loadedFrom("a")),
            // As on Windows, where nothing is looked for beside a DLL.
            new Case("library without run path and engine in one folder", Where.LINUX,
                     folders("a", Lists.of(Lib.LIBRARY_WITHOUT_RUN_PATH, Lib.ENGINE)), Lists.of("a"), null, null,
                     "api", null, Expect.loadedFrom("a")),
            new Case("library without run path, loaded alone, does not find the engine beside it", Where.LINUX,
                     folders("a", Lists.of(Lib.LIBRARY_WITHOUT_RUN_PATH, Lib.ENGINE)), Lists.of(), null, null, "plain",
                     "a", Expect.failed(ENGINE)),
            // Loaded first by its full path, from another folder of the path: on Windows too, where the
            // system would look there for no library's dependency.
            new Case("the engine in another folder of the path", Where.ANYWHERE,
                     folders("a", Lists.of(Lib.LIBRARY), "engines", Lists.of(Lib.ENGINE)), Lists.of("a", "engines"), null,
                     null, "api", null, Expect.loadedFrom("a", "engines")),
            new Case("the first folder holding the library is taken", Where.ANYWHERE,
                     folders("engine-only", Lists.of(Lib.ENGINE), "a", BOTH, "b", BOTH),
                     Lists.of("engine-only", "a", "b"), null, null, "api", null, Expect.loadedFrom("a")),
            // The JDK's own search takes an empty entry for the working folder.
            new Case("an empty entry is passed over", Where.ANYWHERE, folders("a", BOTH, "work", BOTH),
                     Lists.of("", "a"), "work", null, "api", null, Expect.loadedFrom("a")),
            new Case("a folder that does not exist is passed over", Where.ANYWHERE, folders("a", BOTH),
                     Lists.of("missing", "a"), null, null, "api", null, Expect.loadedFrom("a")),
            new Case("an entry that is a file is passed over", Where.ANYWHERE, folders("a", BOTH),
                     Lists.of("file", "a"), null, null, "api", null, Expect.loadedFrom("a")),
            new Case("library without the engine", Where.ANYWHERE, folders("a", Lists.of(Lib.LIBRARY)),
                     Lists.of("a"), null, null, "api", null,
                     Expect.failed(ENGINE_MISSING, "Looked for " + LIBRARY + " in java.library.path",
                                   "without the engine " + ENGINE,
                                   "Likely reason: the engine " + ENGINE + " is neither beside " + LIBRARY)),
            new Case("library of the other word size", Where.LINUX,
                     folders("a", Lists.of(Lib.LIBRARY_OF_OTHER_WORD_SIZE, Lib.ENGINE)), Lists.of("a"), null, null,
                     "api", null,
                     Expect.failed("ELF", "with the engine " + ENGINE,
                                   "Likely reason: " + LIBRARY + " is built for another architecture")),
            new Case("library needing a newer C library", Where.LINUX,
                     folders("a", Lists.of(Lib.LIBRARY_NEEDING_NEWER_C, Lib.ENGINE)), Lists.of("a"), null, null, "api",
                     null,
                     Expect.failed("GLIBC_9", "Likely reason: this system's C library is older",
                                   "glibc 2.17 or later")),
            new Case("no library on the path: System.loadLibrary does not find it either", Where.ANYWHERE,
                     folders("engine-only", Lists.of(Lib.ENGINE)), Lists.of("missing", "engine-only"), null, null,
                     "api", null,
                     Expect.failed("no jni_pelorn in java.library.path", "found in none of its folders",
                                   "Likely reason: put " + LIBRARY)),
            new Case("no library on the path: a class loader's own lookup finds it", Where.RUN_PATH,
                     folders("elsewhere", BOTH, "empty", Lists.of()), Lists.of("empty"), null, null, "own-lookup",
                     "elsewhere", Expect.loadedFrom("elsewhere")),
            // The second takes a hard link of its own in the cache, which the system maps as the same file.
            new Case("a second class loader", Where.ANYWHERE, folders("a", BOTH), Lists.of("a"), null, null,
                     "two-loaders", null, Expect.loadedFrom("a")));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("cases")
    void loads(Case c) throws Exception {
        assumeTrue(c.where.here(), "needs " + c.where);
        // Removed file by file, as made: the i386 JVM under qemu-i386 cannot list a folder here ("Value
        // too large for defined data type"), so JUnit's @TempDir could not clean up after it.
        Deque<Path> made = new ArrayDeque<>();
        Path root = null;
        try {
            root = Files.createTempDirectory("loading").toRealPath();
            made.push(root);
            for (Map.Entry<String, List<Lib>> folder : c.folders.entrySet()) {
                Path dir = Files.createDirectory(root.resolve(folder.getKey()));
                made.push(dir);
                for (Lib lib : folder.getValue()) made.push(place(lib, dir));
            }
            made.push(Files.write(root.resolve("file"), "not a folder".getBytes(StandardCharsets.UTF_8)));
            run(c, root);
        } finally {
            // The cache of a class loader's own files, where one was made.
            if (root != null && Files.isDirectory(root.resolve("cache"))) {
                try (Stream<Path> cached = Files.walk(root.resolve("cache"))) {
                    for (Path p : cached.sorted(Comparator.reverseOrder()).collect(Collectors.toList())) Files.delete(p);
                } catch (IOException e) {
                    // left in the system's temporary folder
                }
            }
            // A folder that the child added to (a crash report) stays, rather than hide the test's failure.
            while (!made.isEmpty()) {
                try {
                    Files.deleteIfExists(made.pop());
                } catch (DirectoryNotEmptyException e) {
                    // left in the system's temporary folder
                }
            }
        }
    }

    static void run(Case c, Path root) throws Exception {
        Path file = root.resolve("file");
        List<String> path = new ArrayList<>();
        for (String entry : c.path) {
            switch (entry) {
                case "":
                    path.add("");
                    break;
                case "file":
                    path.add(file.toString());
                    break;
                default:
                    path.add(root.resolve(entry).toString());
            }
        }

        List<String> command = new ArrayList<>(launcher());
        command.addAll(Lists.of("-Xcheck:jni", "-Djava.library.path=" + String.join(File.pathSeparator, path),
                               "-Djni_pelorn.cache=" + root.resolve("cache"),
                               "-cp", System.getProperty("java.class.path"), LoadProbe.class.getName(), c.mode));
        if (c.target != null) command.add(root.resolve(c.target).resolve(LIBRARY).toString());
        ProcessBuilder child = new ProcessBuilder(command)
                                   .directory((c.workDir == null ? root : root.resolve(c.workDir)).toFile())
                                   .redirectErrorStream(true);
        // The child finds an engine only where the case puts one.
        child.environment().remove("LD_LIBRARY_PATH");
        child.environment().remove("DYLD_LIBRARY_PATH");
        String systemPath = child.environment().get("PATH");
        if (WINDOWS && systemPath != null) {
            child.environment().put("PATH", Arrays.stream(systemPath.split(File.pathSeparator))
                                                .filter(e -> !new File(e, ENGINE).isFile())
                                                .collect(Collectors.joining(File.pathSeparator)));
        }
        if (c.ldLibraryPath != null) {
            child.environment().put("LD_LIBRARY_PATH", root.resolve(c.ldLibraryPath).toString());
        }
        String shown = ChildOutput.run(child);

        List<String> probe = lines(shown).filter(l -> l.startsWith("probe: ")).map(l -> l.substring(7))
                                 .collect(Collectors.toList());
        List<String> mapped = probe.stream().filter(l -> l.startsWith("mapped "))
                                  .map(l -> canonical(l.substring(7))).collect(Collectors.toList());
        String unknown = probe.stream().filter(l -> l.startsWith("unknown ")).findFirst().orElse(null);
        if (c.expect.loadedFrom != null) {
            assertEquals("loaded", probe.get(0), shown);
            assumeTrue(unknown == null, "which files the child mapped: " + unknown);
            Path from = root.resolve(c.expect.loadedFrom);
            List<String> expected = Lists.of(canonical(root.resolve(c.expect.engineFrom).resolve(ENGINE)),
                                             canonical(from.resolve(LIBRARY)));
            if (c.mode.equals("two-loaders")) {
                // The second loader's hard link in the cache is the same file: mapped once on Linux and
                // macOS (whose lsof may name it by either link), once more by its own name on Windows.
                // So the library is known by its identity, whatever name the system gives it.
                String cache = canonical(root.resolve("cache")) + File.separator;
                Path library = from.resolve(LIBRARY);
                assertTrue(mapped.contains(expected.get(0)), shown);
                assertTrue(mapped.stream().anyMatch(f -> sameFile(f, library)), shown);
                assertTrue(mapped.stream().allMatch(f -> expected.contains(f) || f.startsWith(cache)), shown);
            } else {
                assertEquals(expected, mapped.stream().sorted(LoadingTest::engineFirst).collect(Collectors.toList()),
                             shown);
            }
        } else {
            assertEquals("failed", probe.get(0), shown);
            String message = probe.stream().filter(l -> l.startsWith("message ")).map(l -> l.substring(8))
                                 .collect(Collectors.joining("\n"));
            for (String part : c.expect.message) assertTrue(message.contains(part), part + " in\n" + shown);
            // Through the class, the system's report is the cause and is quoted; loaded alone, it is the message.
            String reported = message;
            if (!c.mode.equals("plain")) {
                String cause = probe.stream().filter(l -> l.startsWith("cause ")).findFirst().orElse("");
                String prefix = "cause " + UnsatisfiedLinkError.class.getName() + ": ";
                assertTrue(cause.startsWith(prefix), shown);
                reported = cause.substring(prefix.length());
                assertTrue(message.contains("\nThe system said: " + reported), shown);
                assertTrue(lines(message).count() <= 4, shown);
            }
            assertTrue(reported.contains(c.expect.reported), c.expect.reported + " in\n" + shown);
            // Where the system cannot tell which files were mapped, the report alone is checked.
            if (!c.mode.equals("two-loaders") && unknown == null) {
                assertTrue(mapped.stream().noneMatch(f -> named(f, LIBRARY)), shown);
            }
        }
    }

    static int engineFirst(String a, String b) {
        return Boolean.compare(!named(a, ENGINE), !named(b, ENGINE));
    }

    /** Whether FILE is the file at PATH, by whichever of its links (false where either is gone). */
    static boolean sameFile(String file, Path path) {
        try {
            return Files.isSameFile(Paths.get(file), path);
        } catch (IOException e) {
            return false;
        }
    }

    /**
     * The names ProcessFacts takes for a library's: its own and the links the loader's cache makes of it for
     * further class loaders (OtherLoaders: NAME-N.EXT), in any case on Windows; nothing else that starts so.
     */
    @ParameterizedTest(name = "{0} for {1} (any case: {2}): {3}")
    @CsvSource({
        "libjni_pelorn.so,       libjni_pelorn.so,    false, true",
        "libjni_pelorn-2.so,     libjni_pelorn.so,    false, true",
        "libjni_pelorn-13.dylib, libjni_pelorn.dylib, false, true",
        "JNI_PELORN-3.DLL,       jni_pelorn.dll,      true,  true",
        "JNI_PELORN.DLL,         jni_pelorn.dll,      false, false",
        "libjni_pelorn-.so,      libjni_pelorn.so,    false, false",
        "libjni_pelorn-0.so,     libjni_pelorn.so,    false, false",
        "libjni_pelorn-2x.so,    libjni_pelorn.so,    false, false",
        "libjni_pelorn-2.so.tmp, libjni_pelorn.so,    false, false",
        "libjni_pelornAso,       libjni_pelorn.so,    false, false",
        "libpelorn-2.so,         libjni_pelorn.so,    false, false"})
    void mappedFilesTakeTheCacheLinks(String name, String wanted, boolean ignoreCase, boolean taken) {
        assertEquals(taken, ProcessFacts.isNameOf(name, wanted, ignoreCase));
    }

    /** Whether FILE's name is NAME (on Windows in any case). */
    static boolean named(String file, String name) {
        String own = Paths.get(file).getFileName().toString();
        return WINDOWS ? own.equalsIgnoreCase(name) : own.equals(name);
    }

    /**
     * FILE as the system names it once links and short names are resolved (macOS's /var is /private/var,
     * Windows may name a folder by its 8.3 name), in lower case on Windows: comparable with another.
     */
    static String canonical(Object file) {
        Path path = Paths.get(file.toString().replace(" (deleted)", ""));
        try {
            path = path.toRealPath();
        } catch (IOException e) {
            // gone since: as named
        }
        return WINDOWS ? path.toString().toLowerCase(Locale.ROOT) : path.toString();
    }

    /** Puts LIB into DIR; returns the file made. */
    static Path place(Lib lib, Path dir) throws IOException {
        Path library = BUILT.resolve(LIBRARY);
        Path to = dir.resolve(lib == Lib.ENGINE ? ENGINE : LIBRARY);
        switch (lib) {
            case LIBRARY:
                Files.copy(library, to);
                break;
            case LIBRARY_WITHOUT_RUN_PATH:
                ElfFixtures.copyWithoutRunPath(library, to);
                break;
            case LIBRARY_OF_OTHER_WORD_SIZE:
                ElfFixtures.copyWithOtherWordSize(library, to);
                break;
            case LIBRARY_NEEDING_NEWER_C:
                ElfFixtures.copyNeedingNewerC(library, to);
                break;
            case ENGINE:
                Files.copy(BUILT.resolve(ENGINE), to);
                break;
        }
        return to;
    }

    /** The lines of TEXT, as String.lines() of later JDKs splits them (\n, \r or \r\n; no empty last line). */
    static Stream<String> lines(String text) {
        return new BufferedReader(new StringReader(text)).lines();
    }

    /** The folder of java.library.path that holds both built libraries. */
    static Path builtLibraries() {
        for (String entry : System.getProperty("java.library.path").split(File.pathSeparator)) {
            Path dir = Paths.get(entry);
            if (!entry.isEmpty() && Files.isRegularFile(dir.resolve(LIBRARY))
                && Files.isRegularFile(dir.resolve(ENGINE))) {
                return dir;
            }
        }
        throw new IllegalStateException("no folder of java.library.path holds " + LIBRARY + " and " + ENGINE);
    }

    /**
     * The command that starts the JVM this suite runs on, with its own options: the system property
     * jni_pelorn.test.java, its words separated by '|'.
     */
    static List<String> launcher() {
        String java = System.getProperty("jni_pelorn.test.java");
        if (java == null || java.isEmpty()) throw new IllegalStateException("jni_pelorn.test.java is not set");
        return Arrays.asList(java.split("\\|"));
    }
}
