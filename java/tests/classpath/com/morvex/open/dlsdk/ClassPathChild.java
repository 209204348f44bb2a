// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import com.morvex.open.dlsdk.testing.ProcessFacts;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.FileSystems;
import java.nio.file.FileVisitResult;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.SimpleFileVisitor;
import java.nio.file.attribute.BasicFileAttributes;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.Enumeration;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Properties;
import java.util.TreeMap;
import java.util.TreeSet;
import java.util.regex.Pattern;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import java.util.zip.ZipOutputStream;

/**
 * A JVM that a class-path loading test starts (the suite's own JVM, under -Xcheck:jni) to run
 * ClassPathProbe, and what it printed; and the fixtures those tests share: the natives jars of this
 * build, jars made from them, mounts, folder listings.
 */
final class ClassPathChild {
    static final String LIBRARY = System.mapLibraryName("jni_pelorn");
    static final String ENGINE = System.mapLibraryName("pelorn");
    /** The natives jar of this build, the library alone, as published. */
    static final Path NATIVES = Paths.get(property("jni_pelorn.test.natives"));
    /** The same with the stand-in engine beside the library. */
    static final Path NATIVES_WITH_ENGINE = Paths.get(property("jni_pelorn.test.natives_with_engine"));
    /** The build's library folder: the stand-in engine. */
    static final Path LIB_DIR = Paths.get(property("jni_pelorn.test.libdir"));
    static final String PLATFORM = property("jni_pelorn.test.platform");
    static final String FOLDER = "META-INF/native/jni_pelorn/" + PLATFORM + "/";
    /** The system part of the platform id: linux, windows or macos. */
    static final String OS = PLATFORM.substring(0, PLATFORM.indexOf('-'));
    /** Whether files have POSIX owners and permissions here (not on Windows). */
    static final boolean POSIX = FileSystems.getDefault().supportedFileAttributeViews().contains("posix");
    /** The variable of the system's own search for a library that another one needs. */
    static final String SEARCH_PATH =
        OS.equals("windows") ? "PATH" : OS.equals("macos") ? "DYLD_LIBRARY_PATH" : "LD_LIBRARY_PATH";

    /** The same checks run-jvm-tests.sh makes of the suite's own output. */
    static final Pattern CHECKER_OR_JDK_WARNING = Pattern.compile(
        "WARNING in native method|FATAL ERROR in native method|JNI local refs|^WARNING:|VM warning", Pattern.MULTILINE);

    final List<String> classPath = new ArrayList<String>();
    final Map<String, String> properties = new LinkedHashMap<String, String>();
    final Map<String, String> environment = new LinkedHashMap<String, String>();
    final List<String> args = new ArrayList<String>();
    /** Words before the java command (a command that runs it as another user), and options of the JVM's. */
    final List<String> prefix = new ArrayList<String>();
    final List<String> options = new ArrayList<String>();
    String libraryPath = "";

    static String property(String name) {
        String value = System.getProperty(name);
        if (value == null || value.isEmpty()) throw new IllegalStateException(name + " is not set");
        return value;
    }

    /**
     * A file's name with each folder as the file system spells it (Windows: long names for the short ones
     * of 8.3, the case of each name; macOS: /private/var for /var), so that the names the system gives and
     * those a case expects compare; a file that is no longer there, as it is.
     */
    static String real(String file) {
        try {
            return Paths.get(file).toRealPath().toString();
        } catch (IOException | InvalidPathException e) {
            return file;
        }
    }

    ClassPathChild jar(Path jar) {
        classPath.add(jar.toString());
        return this;
    }

    ClassPathChild set(String name, Object value) {
        properties.put(name, value.toString());
        return this;
    }

    ClassPathChild env(String name, Object value) {
        environment.put(name, value.toString());
        return this;
    }

    /** Arguments to ClassPathProbe. */
    ClassPathChild args(Object... words) {
        for (Object w : words) args.add(w.toString());
        return this;
    }

    /** Runs the JVM through a command of the system: its words, before the JVM's own. */
    ClassPathChild through(String... words) {
        prefix.addAll(Arrays.asList(words));
        return this;
    }

    /** An option of the JVM's own, such as an @argfile. */
    ClassPathChild option(String word) {
        options.add(word);
        return this;
    }

    ClassPathChild libraryPath(Object folder) {
        libraryPath = folder.toString();
        return this;
    }

    /** Starts the JVM, its output going to LOG. */
    Process start(Path log) throws IOException {
        Process process = launch(log);
        process.getOutputStream().close();
        return process;
    }

    Process launch(Path log) throws IOException {
        List<String> command = new ArrayList<String>(prefix);
        command.addAll(launcher());
        List<String> cp = new ArrayList<String>(classPath);
        cp.add(System.getProperty("java.class.path"));
        command.add("-Xcheck:jni");
        command.addAll(options);
        command.add("-Djava.library.path=" + libraryPath);
        for (Map.Entry<String, String> p : properties.entrySet()) command.add("-D" + p.getKey() + "=" + p.getValue());
        command.add("-cp");
        command.add(String.join(File.pathSeparator, cp));
        command.add(ClassPathProbe.class.getName());
        command.addAll(args);
        ProcessBuilder child = new ProcessBuilder(command).redirectErrorStream(true).redirectOutput(log.toFile());
        // The child finds an engine and a cache folder only where the case puts them.
        for (String name : Arrays.asList("LD_LIBRARY_PATH", "DYLD_LIBRARY_PATH", "XDG_CACHE_HOME", "LOCALAPPDATA")) {
            child.environment().remove(name);
        }
        child.environment().putAll(environment);
        return child.start();
    }

    /**
     * Starts the JVM with jni_pelorn.test.hold and waits until it holds what it loaded (or has ended: then
     * fails with its output). It lets go when {@link Held#release} closes its standard input.
     */
    Held hold(Path log) throws IOException, InterruptedException {
        set("jni_pelorn.test.hold", "true");
        Held held = new Held(launch(log), log);
        while (!new String(Files.readAllBytes(log), StandardCharsets.UTF_8).contains("probe: holding")) {
            if (!held.process.isAlive()) fail("ended before holding; " + held.release().shown);
            Thread.sleep(20);
        }
        return held;
    }

    /** A JVM holding the files it loaded. */
    static final class Held {
        final Process process;
        final Path log;

        Held(Process process, Path log) {
            this.process = process;
            this.log = log;
        }

        /** Lets it end: it must end well and print no warning. */
        Result release() throws IOException, InterruptedException {
            process.getOutputStream().close();
            return finish(process, log);
        }
    }

    /** Runs the JVM to its end: it must end well and print no warning. */
    Result run(Path log) throws IOException, InterruptedException {
        Process process = start(log);
        return finish(process, log);
    }

    static Result finish(Process process, Path log) throws IOException, InterruptedException {
        int status = process.waitFor();
        String output = new String(Files.readAllBytes(log), StandardCharsets.UTF_8);
        Result result = new Result(output);
        assertEquals(0, status, result.shown);
        assertFalse(CHECKER_OR_JDK_WARNING.matcher(output).find(), result.shown);
        return result;
    }

    /** What a child printed. */
    static final class Result {
        final String output;
        final String shown;
        final List<String> probe = new ArrayList<String>();
        final List<String> mapped = new ArrayList<String>();
        final List<String> message = new ArrayList<String>();
        final List<String> loaders = new ArrayList<String>();
        String cause = "";

        Result(String output) {
            this.output = output;
            this.shown = "child output:\n" + output;
            for (String line : output.split("\\R")) {
                if (!line.startsWith("probe: ")) continue;
                String p = line.substring(7);
                probe.add(p);
                if (p.startsWith("mapped ")) mapped.add(real(p.substring(7)));
                if (p.startsWith("message ")) message.add(p.substring(8));
                if (p.startsWith("cause ")) cause = p.substring(6);
                if (p.startsWith("loader ")) loaders.add(p.substring(7));
            }
        }

        /**
         * Loaded, the call made through it answered, the library and the engine mapped from the files given. The
         * cache's file of the library for a further class loader counts as the library: a hard link, which
         * lsof may name instead of the file given, or where none could be made a copy, which Windows maps
         * once more by its own name.
         */
        void assertLoaded(Path library, Path engine) throws IOException {
            assertEquals("loaded", probe.isEmpty() ? "" : probe.get(0), shown);
            assertTrue(probe.get(1).startsWith("version 0 "), shown);
            List<String> expected = Arrays.asList(real(engine.toString()), real(library.toString()));
            Collections.sort(expected);
            TreeSet<String> files = new TreeSet<String>();
            for (String file : mapped) files.add(ofItsOwn(file, library) ? real(library.toString()) : file);
            assertEquals(expected, new ArrayList<String>(files), shown);
        }

        /** Whether FILE is LIBRARY's file of its own for a further class loader: its link or copy (NAME-N.EXT). */
        static boolean ofItsOwn(String file, Path library) throws IOException {
            Path path = Paths.get(file);
            String name = path.getFileName().toString();
            boolean windows = ProcessFacts.OS == ProcessFacts.Os.WINDOWS;
            return !name.equalsIgnoreCase(LIBRARY) && ProcessFacts.isNameOf(name, LIBRARY, windows)
                && Files.isRegularFile(path) && sha256(path).equals(sha256(library));
        }

        /** Failed, the library not mapped, the message holding each text given. */
        void assertFailed(String... texts) {
            assertEquals("failed", probe.isEmpty() ? "" : probe.get(0), shown);
            String all = String.join("\n", message);
            for (String text : texts) assertTrue(all.contains(text), text + " in\n" + shown);
            for (String file : mapped) assertFalse(file.endsWith(File.separator + LIBRARY), shown);
        }

            /** The lines other than the probe's. */
        List<String> otherLines() {
            List<String> lines = new ArrayList<String>();
            for (String line : output.split("\\R")) {
                if (!line.startsWith("probe: ") && !line.isEmpty()) lines.add(line);
            }
            return lines;
        }
    }

    /**
     * The command that starts the JVM this suite runs on, with its own options: the system property
     * jni_pelorn.test.java, its words separated by '|'.
     */
    static List<String> launcher() {
        return Arrays.asList(property("jni_pelorn.test.java").split("\\|"));
    }

    /** The natives.properties of a natives jar. */
    static Properties descriptor(Path jar) throws IOException {
        try (ZipFile zip = new ZipFile(jar.toFile())) {
            Properties descriptor = new Properties();
            try (InputStream in = zip.getInputStream(zip.getEntry(FOLDER + "natives.properties"))) {
                descriptor.load(in);
            }
            return descriptor;
        }
    }

    /**
     * The cache folder a natives jar's files go to: version, platform and the first 16 hexadecimal digits
     * of the SHA-256 over "NAME=SHA256\n" of each of its files, in name order.
     */
    static String cacheFolder(Path... jars) throws IOException {
        Map<String, String> files = new TreeMap<String, String>();
        String version = null;
        for (Path jar : jars) {
            Properties descriptor = descriptor(jar);
            if (version == null) version = descriptor.getProperty("version");
            for (String name : descriptor.getProperty("files").split(",")) {
                files.put(name, descriptor.getProperty("sha256." + name));
            }
        }
        MessageDigest digest = sha256();
        for (Map.Entry<String, String> e : files.entrySet()) {
            digest.update((e.getKey() + "=" + e.getValue() + "\n").getBytes(StandardCharsets.UTF_8));
        }
        return version + "-" + PLATFORM + "-" + hex(digest.digest()).substring(0, 16);
    }

    static MessageDigest sha256() {
        try {
            return MessageDigest.getInstance("SHA-256");
        } catch (NoSuchAlgorithmException e) {
            throw new IllegalStateException(e);
        }
    }

    static String hex(byte[] bytes) {
        StringBuilder text = new StringBuilder();
        for (byte b : bytes) text.append(String.format("%02x", b & 0xff));
        return text.toString();
    }

    static String sha256(Path file) throws IOException {
        return hex(sha256().digest(Files.readAllBytes(file)));
    }

    /** What to do with an entry of a jar being copied: its new name and bytes, or null to leave it out. */
    interface Rewrite {
        Object[] entry(String name, byte[] bytes);
    }

    /** A copy of JAR at OUT with each entry rewritten. */
    static Path rewrite(Path jar, Path out, Rewrite rewrite) throws IOException {
        try (ZipFile zip = new ZipFile(jar.toFile());
             OutputStream file = Files.newOutputStream(out);
             ZipOutputStream copy = new ZipOutputStream(file)) {
            for (Enumeration<? extends ZipEntry> entries = zip.entries(); entries.hasMoreElements();) {
                ZipEntry entry = entries.nextElement();
                byte[] bytes;
                try (InputStream in = zip.getInputStream(entry)) {
                    bytes = readAll(in);
                }
                Object[] changed = rewrite.entry(entry.getName(), bytes);
                if (changed == null) continue;
                copy.putNextEntry(new ZipEntry((String) changed[0]));
                copy.write((byte[]) changed[1]);
                copy.closeEntry();
            }
        }
        return out;
    }

    static byte[] readAll(InputStream in) throws IOException {
        java.io.ByteArrayOutputStream out = new java.io.ByteArrayOutputStream();
        byte[] buffer = new byte[65536];
        for (int n; (n = in.read(buffer)) != -1;) out.write(buffer, 0, n);
        return out.toByteArray();
    }

    /** The names in a folder, sorted. The i386 JVM may fail to list some folders: ls tells them then. */
    static List<String> list(Path dir) throws IOException, InterruptedException {
        List<String> names = new ArrayList<String>();
        try (DirectoryStream<Path> entries = Files.newDirectoryStream(dir)) {
            for (Path p : entries) names.add(p.getFileName().toString());
        } catch (IOException e) {
            names.clear();
            for (String line : command("ls", "-A", dir.toString()).split("\n")) {
                if (!line.isEmpty()) names.add(line);
            }
        }
        Collections.sort(names);
        return names;
    }

    /**
     * Removes a folder and all it holds: by rm -rf where files are POSIX ones (list tells why), else walking
     * it, leaving what the system will not let go yet (Windows: a file a scanner still reads) in the
     * temporary folder.
     */
    static void removeTree(Path dir) throws IOException, InterruptedException {
        if (POSIX) {
            command("rm", "-rf", dir.toString());
            return;
        }
        Files.walkFileTree(dir, new SimpleFileVisitor<Path>() {
            @Override
            public FileVisitResult visitFile(Path file, BasicFileAttributes attributes) {
                return deleted(file);
            }

            @Override
            public FileVisitResult postVisitDirectory(Path folder, IOException e) {
                return deleted(folder);
            }

            FileVisitResult deleted(Path path) {
                try {
                    Files.delete(path);
                } catch (IOException e) {
                    // left where it is
                }
                return FileVisitResult.CONTINUE;
            }
        });
    }

    /**
     * What tells a file from one that replaced it: its inode where there is one, else its creation and
     * modification times.
     */
    static Object identity(Path file) throws IOException {
        if (FileSystems.getDefault().supportedFileAttributeViews().contains("unix")) {
            return Files.getAttribute(file, "unix:ino", LinkOption.NOFOLLOW_LINKS);
        }
        BasicFileAttributes attributes = Files.readAttributes(file, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
        return attributes.creationTime() + " " + attributes.lastModifiedTime();
    }

    /** Runs a command of the system; returns its output, or throws if it fails. */
    static String command(String... words) throws IOException, InterruptedException {
        Process process = new ProcessBuilder(words).redirectErrorStream(true).start();
        process.getOutputStream().close();
        String output = new String(readAll(process.getInputStream()), StandardCharsets.UTF_8);
        if (process.waitFor() != 0) throw new IOException(String.join(" ", words) + " failed: " + output);
        return output;
    }

    private ClassPathChild() {}

    static ClassPathChild child() {
        return new ClassPathChild();
    }
}
