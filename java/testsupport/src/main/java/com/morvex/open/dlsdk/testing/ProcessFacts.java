// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.testing;

import java.io.BufferedReader;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.lang.management.ManagementFactory;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.TreeSet;
import java.util.regex.Pattern;

/**
 * What the system says of this process (tests only), each from the source of the system it runs on:
 *
 * <ul>
 *   <li>the files of given names whose code it has mapped: Linux from /proc/self/maps (a file replaced
 *       since, with " (deleted)"), macOS from lsof, Windows from the process's module list (PowerShell;
 *       a 32-bit JVM starts the 32-bit one, which lists the 32-bit modules). A file the loader's cache
 *       links for a further class loader (NAME-2.EXT, NAME-3.EXT, ... beside NAME.EXT) counts as one of
 *       those names: it is the same file, and lsof names a file of several links by any of them;
 *   <li>its resident memory: Linux from /proc/self/status (VmRSS), macOS from ps (RSS), Windows from its
 *       working set (PowerShell).
 * </ul>
 *
 * On another system both fail; {@link #unknownHere()} says so beforehand, for a test to skip by. The
 * files of /proc are read only by the methods named linux..., each called only for {@link Os#LINUX}
 * (tests/hosted/check_proc_guarded.sh checks it of every test the hosted jobs run).
 */
public final class ProcessFacts {
    private ProcessFacts() {}

    /** The systems this class has sources for, and any other. */
    public enum Os {
        LINUX, MACOS, WINDOWS, OTHER;

        /** The system this JVM runs on. */
        public static Os here() {
            String os = System.getProperty("os.name", "").toLowerCase(Locale.ROOT);
            return os.startsWith("linux") ? LINUX
                 : os.startsWith("mac") ? MACOS : os.startsWith("windows") ? WINDOWS : OTHER;
        }
    }

    public static final Os OS = Os.here();

    /** Null where this class can tell; else why not, for a test's skip message. */
    public static String unknownHere() {
        return OS == Os.OTHER
            ? "no source of mapped files and resident memory on " + System.getProperty("os.name")
            : null;
    }

    /**
     * The files this process has mapped code from whose names are among NAMES, or the cache's link names of
     * them (on Windows in any case).
     */
    public static TreeSet<String> mappedFiles(String... names) throws IOException, InterruptedException {
        List<String> files;
        switch (OS) {
            case LINUX:
                files = linuxMappedFiles();
                break;
            case MACOS:
                files = lsof();
                break;
            case WINDOWS:
                files = modules();
                break;
            default:
                throw new IOException(unknownHere());
        }
        TreeSet<String> found = new TreeSet<String>();
        for (String file : files) {
            String path = file.endsWith(" (deleted)") ? file.substring(0, file.length() - 10) : file;
            String name = path.substring(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
            for (String wanted : names) {
                if (isNameOf(name, wanted, OS == Os.WINDOWS)) found.add(file);
            }
        }
        return found;
    }

    /**
     * Whether a file named NAME is one named WANTED: that name, or a link the loader's cache makes of it for a
     * further class loader, WANTED with -N before its extension (in any case where IGNORE_CASE).
     */
    public static boolean isNameOf(String name, String wanted, boolean ignoreCase) {
        int dot = wanted.lastIndexOf('.');
        String stem = dot < 0 ? wanted : wanted.substring(0, dot);
        String extension = dot < 0 ? "" : wanted.substring(dot);
        Pattern named = Pattern.compile(Pattern.quote(stem) + "(-[1-9][0-9]*)?" + Pattern.quote(extension),
                                        ignoreCase ? Pattern.CASE_INSENSITIVE : 0);
        return named.matcher(name).matches();
    }

    /** This process's resident memory in KiB. */
    public static long residentKib() throws IOException, InterruptedException {
        switch (OS) {
            case LINUX:
                return linuxResidentKib();
            case MACOS:
                // ps gives the resident set size in KiB.
                return Long.parseLong(output(0, "ps", "-o", "rss=", "-p", pid()).get(0).trim());
            case WINDOWS:
                return Long.parseLong(powershell("(Get-Process -Id " + pid() + ").WorkingSet64").get(0).trim()) / 1024;
            default:
                throw new IOException(unknownHere());
        }
    }

    /** The files of executable mappings: a failed load may leave a file mapped without it, which runs nothing. */
    static List<String> linuxMappedFiles() throws IOException {
        List<String> files = new ArrayList<String>();
        for (String line : lines("/proc/self/maps")) {
            String[] fields = line.split("\\s+", 6);
            int slash = line.indexOf('/');
            if (slash >= 0 && fields.length >= 2 && fields[1].indexOf('x') >= 0) files.add(line.substring(slash));
        }
        return files;
    }

    static long linuxResidentKib() throws IOException {
        for (String line : lines("/proc/self/status")) {
            if (line.startsWith("VmRSS:")) return Long.parseLong(line.replaceAll("[^0-9]", ""));
        }
        throw new IOException("no VmRSS in /proc/self/status");
    }

    static List<String> lines(String file) throws IOException {
        try (InputStream in = new FileInputStream(file)) {
            return read(in);
        }
    }

    /** The files lsof lists for this process (-Fn: one "n" line per file, its name after the 'n'). */
    static List<String> lsof() throws IOException, InterruptedException {
        List<String> files = new ArrayList<String>();
        // lsof ends with 1 when it could not read some file of the process, having listed the others.
        for (String line : output(1, "lsof", "-n", "-P", "-p", pid(), "-Fn")) {
            if (line.startsWith("n/")) files.add(line.substring(1));
        }
        return files;
    }

    /** The file names of this process's modules. */
    static List<String> modules() throws IOException, InterruptedException {
        List<String> files = new ArrayList<String>();
        for (String line : powershell("(Get-Process -Id " + pid() + ").Modules | ForEach-Object { $_.FileName }")) {
            if (line.length() > 2 && line.charAt(1) == ':') files.add(line.trim());
        }
        return files;
    }

    static List<String> powershell(String command) throws IOException, InterruptedException {
        String program = System.getenv("SystemRoot") + "\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";
        return output(0, program, "-NoProfile", "-NonInteractive", "-Command", command);
    }

    /** This JVM's process id (Java 8 has no ProcessHandle): the runtime's name is "PID@HOST". */
    static String pid() {
        String name = ManagementFactory.getRuntimeMXBean().getName();
        return name.substring(0, name.indexOf('@'));
    }

    /** The lines a command prints; it must print some and end with a status of at most HIGHEST. */
    static List<String> output(int highest, String... command) throws IOException, InterruptedException {
        ProcessBuilder builder = new ProcessBuilder(command).redirectErrorStream(true);
        // The class-path tests start their JVMs without the user's cache folder; PowerShell keeps one there.
        if (System.getenv("LOCALAPPDATA") == null) {
            builder.environment().put("LOCALAPPDATA", System.getProperty("java.io.tmpdir"));
        }
        Process process = builder.start();
        process.getOutputStream().close();
        List<String> lines;
        try (InputStream in = process.getInputStream()) {
            lines = read(in);
        }
        int status = process.waitFor();
        if (status > highest || lines.isEmpty()) {
            throw new IOException(String.join(" ", command) + " ended with " + status + ": " + String.join("\n", lines));
        }
        return lines;
    }

    static List<String> read(InputStream in) throws IOException {
        List<String> lines = new ArrayList<String>();
        BufferedReader reader = new BufferedReader(new InputStreamReader(in, StandardCharsets.UTF_8));
        for (String line; (line = reader.readLine()) != null;) lines.add(line);
        return lines;
    }
}
