// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.net.URL;
import java.nio.charset.StandardCharsets;
import java.util.Properties;
import java.util.regex.Pattern;

/**
 * A natives jar's descriptor, {@code META-INF/native/jni_pelorn/<platform>/natives.properties}: its
 * platform, its version and the files beside it, each with its SHA-256.
 */
final class Descriptor {
    /** The resource folder of a platform's natives: this, the platform id and '/'. */
    static final String RESOURCES = "META-INF/native/jni_pelorn/";
    static final String NAME = "natives.properties";
    private static final Pattern SAFE_NAME = Pattern.compile("[A-Za-z0-9][A-Za-z0-9._+-]*");
    private static final Pattern SHA256_HEX = Pattern.compile("[0-9a-f]{64}");

    final URL url;
    final String version;
    private final Properties properties;

    private Descriptor(URL url, Properties properties) {
        this.url = url;
        this.properties = properties;
        this.version = properties.getProperty("version", "");
    }

    /** The resource name of a platform's descriptor. */
    static String resource(String platform) {
        return RESOURCES + platform + "/" + NAME;
    }

    /** Reads and checks a descriptor: its platform, a version fit for a folder name, a SHA-256 per file. */
    static Descriptor read(URL url, String platform, String libraryFile) {
        Descriptor d;
        try {
            d = new Descriptor(url, load(url));
        } catch (IOException e) {
            throw NativeLibrary.failure(Messages.cannot(libraryFile) + " from the class path: " + url
                                            + " cannot be read: " + e, e);
        }
        String problem = d.problem(platform);
        if (problem != null) {
            throw NativeLibrary.failure(Messages.cannot(libraryFile) + " from the class path: " + url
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

    private String problem(String platform) {
        if (!platform.equals(properties.getProperty("platform"))) {
            return "its platform is " + properties.getProperty("platform") + ", not " + platform;
        }
        if (!SAFE_NAME.matcher(version).matches()) {
            return "its version '" + version + "' is missing or not of letters, digits and ._+-";
        }
        for (String name : files()) {
            if (!SAFE_NAME.matcher(name).matches()) return "its files hold '" + name + "', not a file name";
            if (!SHA256_HEX.matcher(properties.getProperty("sha256." + name, "")).matches()) {
                return "sha256." + name + " is not 64 hexadecimal digits";
            }
        }
        return null;
    }

    private String[] files() {
        String[] names = properties.getProperty("files", "").split(",");
        for (int i = 0; i < names.length; i++) names[i] = names[i].trim();
        return names;
    }

    /** The descriptor's entry for FILE, or null when it does not list it. */
    NativeFile listed(String file) {
        for (String name : files()) {
            if (!name.equals(file)) continue;
            try {
                return new NativeFile(file, new URL(url, file), properties.getProperty("sha256." + file));
            } catch (IOException e) {
                throw NativeLibrary.failure("Cannot locate " + file + " beside " + url + ": " + e, e);
            }
        }
        return null;
    }
}
