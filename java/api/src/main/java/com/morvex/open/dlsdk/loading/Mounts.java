// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.io.BufferedReader;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/** What /proc/self/mounts tells of a folder's mount, on Linux; elsewhere nothing. */
final class Mounts {
    private Mounts() {}

    static boolean noexec(Path path) {
        return options(path).contains("noexec");
    }

    static boolean readOnly(Path path) {
        return options(path).contains("ro");
    }

    static String mountPoint(Path path) {
        String[] mount = mountOf(path);
        return mount == null ? "?" : mount[0];
    }

    static List<String> options(Path path) {
        String[] mount = mountOf(path);
        List<String> options = new ArrayList<String>();
        if (mount != null) Collections.addAll(options, mount[1].split(","));
        return options;
    }

    /** The mount point and options of the mount holding PATH (its longest mount point), or null. */
    static String[] mountOf(Path path) {
        Path mounts = Paths.get("/proc/self/mounts");
        if (!Files.isReadable(mounts)) return null;
        Path real;
        try {
            real = path.toRealPath();
        } catch (IOException e) {
            real = path.toAbsolutePath().normalize();
        }
        String[] best = null;
        try (BufferedReader lines = Files.newBufferedReader(mounts, StandardCharsets.UTF_8)) {
            for (String line; (line = lines.readLine()) != null;) {
                String[] fields = line.split(" ");
                if (fields.length < 4) continue;
                String point = unescape(fields[1]);
                if (real.startsWith(Paths.get(point)) && (best == null || point.length() >= best[0].length())) {
                    best = new String[] {point, fields[3]};
                }
            }
        } catch (IOException | RuntimeException e) {
            return null;
        }
        return best;
    }

    /** A field of the mounts table, whose spaces, tabs and backslashes are written in octal. */
    static String unescape(String field) {
        Matcher octal = Pattern.compile("\\\\([0-7]{3})").matcher(field);
        StringBuffer text = new StringBuffer();
        while (octal.find()) {
            octal.appendReplacement(text, Matcher.quoteReplacement(String.valueOf((char) Integer.parseInt(octal.group(1), 8))));
        }
        return octal.appendTail(text).toString();
    }
}
