// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.net.JarURLConnection;
import java.net.URL;
import java.net.URLConnection;
import java.nio.charset.StandardCharsets;
import java.util.HashMap;
import java.util.Map;
import java.util.Properties;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;

/**
 * A natives jar's descriptor, {@code META-INF/native/jni_pelorn/<platform>/natives.properties}: its
 * platform, its version and the files beside it, each with its SHA-256.
 */
final class Descriptor {
    /** The resource folder of a platform's natives: this, the platform id and '/'. */
    static final String RESOURCES = "META-INF/native/jni_pelorn/";
    static final String NAME = "natives.properties";

    final URL url;
    final String version;
    private final Properties properties;
    /** The CRC-32 and size of each file beside it, where its jar's entries give them. */
    private final Map<String, long[]> entries;

    private Descriptor(URL url, Properties properties, Map<String, long[]> entries) {
        this.url = url;
        this.properties = properties;
        this.version = properties.getProperty("version", "");
        this.entries = entries;
    }

    /** The resource name of a platform's descriptor. */
    static String resource(String platform) {
        return RESOURCES + platform + "/" + NAME;
    }

    /** Reads and checks a descriptor: its platform, a version fit for a folder name, a SHA-256 per file. */
    static Descriptor read(Attempt a, URL url) {
        Descriptor d;
        try {
            Properties properties = new Properties();
            Map<String, long[]> entries = new HashMap<String, long[]>();
            URLConnection connection = Contents.connect(url);
            try (InputStream in = connection.getInputStream()) {
                properties.load(new InputStreamReader(in, StandardCharsets.UTF_8));
                // The files' CRC-32 and size from the same jar, opened once.
                if (connection instanceof JarURLConnection) {
                    JarFile jar = ((JarURLConnection) connection).getJarFile();
                    String folder = ((JarURLConnection) connection).getEntryName();
                    folder = folder.substring(0, folder.lastIndexOf('/') + 1);
                    for (String name : files(properties)) {
                        JarEntry entry = jar.getJarEntry(folder + name);
                        if (entry != null && entry.getCrc() != -1 && entry.getSize() != -1) {
                            entries.put(name, new long[] {entry.getCrc(), entry.getSize()});
                        }
                    }
                }
            }
            d = new Descriptor(url, properties, entries);
        } catch (IOException e) {
            throw Natives.failure(Messages.cannot(a.libraryFile) + " from the class path: " + url
                                            + " cannot be read: " + e, e);
        }
        String problem = d.problem(a.platform);
        if (problem != null) {
            throw Natives.failure(Messages.cannot(a.libraryFile) + " from the class path: " + url
                                            + " is not a valid " + NAME + ": " + problem + ".", null);
        }
        return d;
    }

    /** The version a descriptor names, or "" when it cannot be read. */
    static String versionOf(URL url) {
        try {
            return load(url).getProperty("version", "");
        } catch (IOException e) {
            return "";
        }
    }

    private static Properties load(URL url) throws IOException {
        Properties properties = new Properties();
        try (InputStream in = Contents.open(url)) {
            properties.load(new InputStreamReader(in, StandardCharsets.UTF_8));
        }
        return properties;
    }

    /** What is wrong with the descriptor, or null. Checked by hand: no pattern to compile in a cold JVM. */
    private String problem(String platform) {
        if (!platform.equals(properties.getProperty("platform"))) {
            return "its platform is " + properties.getProperty("platform") + ", not " + platform;
        }
        if (!safeName(version)) return "its version '" + version + "' is missing or not of letters, digits and ._+-";
        for (String name : files(properties)) {
            if (!safePath(name)) return "its files hold '" + name + "', not a file name";
            String sha = properties.getProperty("sha256." + name, "");
            boolean hex = sha.length() == 64;
            for (int i = 0; i < sha.length() && hex; i++) {
                char c = sha.charAt(i);
                hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
            }
            if (!hex) return "sha256." + name + " is not 64 hexadecimal digits";
        }
        return null;
    }

    /** A letter or digit, then letters, digits and ._+-: fit for a file and a folder name. */
    private static boolean safeName(String name) {
        if (name.isEmpty()) return false;
        for (int i = 0; i < name.length(); i++) {
            char c = name.charAt(i);
            boolean alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
            if (!alnum && (i == 0 || (c != '.' && c != '_' && c != '+' && c != '-'))) return false;
        }
        return true;
    }

    /** A safe name, or a safe name of a folder, '/' and a safe name: a file of a sub-folder (the surrogate's). */
    private static boolean safePath(String name) {
        int slash = name.indexOf('/');
        return slash < 0 ? safeName(name) : safeName(name.substring(0, slash)) && safeName(name.substring(slash + 1));
    }

    private static String[] files(Properties properties) {
        String[] names = properties.getProperty("files", "").split(",");
        for (int i = 0; i < names.length; i++) names[i] = names[i].trim();
        return names;
    }

    /** The descriptor's entry for FILE, or null when it does not list it. */
    NativeFile listed(String file) {
        for (String name : files(properties)) {
            if (!name.equals(file)) continue;
            try {
                return new NativeFile(file, new URL(url, file), properties.getProperty("sha256." + file),
                                      entries.get(file));
            } catch (IOException e) {
                throw Natives.failure("Cannot locate " + file + " beside " + url + ": " + e, e);
            }
        }
        return null;
    }
}
