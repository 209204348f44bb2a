// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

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

/**
 * The files of given names whose code this process has mapped, as the system tells them: Linux from
 * /proc/self/maps (a file replaced since, with " (deleted)"), macOS from lsof, Windows from the process's
 * module list (PowerShell; a 32-bit JVM starts the 32-bit one, which lists the 32-bit modules).
 */
final class MappedFiles {
    private MappedFiles() {}

    static TreeSet<String> named(String... names) throws IOException, InterruptedException {
        String os = System.getProperty("os.name", "").toLowerCase(Locale.ROOT);
        List<String> files = os.startsWith("windows") ? modules() : os.startsWith("mac") ? lsof() : procMaps();
        TreeSet<String> found = new TreeSet<String>();
        for (String file : files) {
            String path = file.endsWith(" (deleted)") ? file.substring(0, file.length() - 10) : file;
            String name = path.substring(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
            for (String wanted : names) {
                if (os.startsWith("windows") ? name.equalsIgnoreCase(wanted) : name.equals(wanted)) found.add(file);
            }
        }
        return found;
    }

    /** The files of executable mappings: a failed load may leave a file mapped without it, which runs nothing. */
    static List<String> procMaps() throws IOException {
        List<String> files = new ArrayList<String>();
        try (BufferedReader maps = new BufferedReader(
                 new InputStreamReader(new FileInputStream("/proc/self/maps"), StandardCharsets.UTF_8))) {
            for (String line; (line = maps.readLine()) != null;) {
                String[] fields = line.split("\\s+", 6);
                int slash = line.indexOf('/');
                if (slash >= 0 && fields.length >= 2 && fields[1].indexOf('x') >= 0) files.add(line.substring(slash));
            }
        }
        return files;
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
        String powershell = System.getenv("SystemRoot") + "\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";
        List<String> files = new ArrayList<String>();
        for (String line : output(0, powershell, "-NoProfile", "-NonInteractive", "-Command",
                                  "(Get-Process -Id " + pid() + ").Modules | ForEach-Object { $_.FileName }")) {
            if (line.length() > 2 && line.charAt(1) == ':') files.add(line.trim());
        }
        return files;
    }

    /** This JVM's process id (Java 8 has no ProcessHandle): the runtime's name is "PID@HOST". */
    static String pid() {
        String name = ManagementFactory.getRuntimeMXBean().getName();
        return name.substring(0, name.indexOf('@'));
    }

    /** The lines a command prints; it must print some and end with a status of at most HIGHEST. */
    static List<String> output(int highest, String... command) throws IOException, InterruptedException {
        ProcessBuilder builder = new ProcessBuilder(command).redirectErrorStream(true);
        // The class-path tests start this JVM without the user's cache folder; PowerShell keeps one there.
        if (System.getenv("LOCALAPPDATA") == null) {
            builder.environment().put("LOCALAPPDATA", System.getProperty("java.io.tmpdir"));
        }
        Process process = builder.start();
        process.getOutputStream().close();
        List<String> lines = new ArrayList<String>();
        try (InputStream in = process.getInputStream();
             BufferedReader reader = new BufferedReader(new InputStreamReader(in, StandardCharsets.UTF_8))) {
            for (String line; (line = reader.readLine()) != null;) lines.add(line);
        }
        int status = process.waitFor();
        if (status > highest || lines.isEmpty()) {
            throw new IOException(String.join(" ", command) + " ended with " + status + ": " + String.join("\n", lines));
        }
        return lines;
    }
}
