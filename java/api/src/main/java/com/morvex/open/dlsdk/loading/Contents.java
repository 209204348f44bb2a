// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.JarURLConnection;
import java.net.URL;
import java.net.URLConnection;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.jar.JarEntry;
import java.util.zip.CRC32;

/**
 * Reading the natives: resources streamed from whatever URL the class loader gives (jar:, file:, jrt:,
 * a nested jar's or an in-memory loader's own), never turned into files; their SHA-256, and their CRC-32
 * and size through java.util.zip.CRC32, which runs in native code before the JIT has compiled anything.
 */
final class Contents {
    private Contents() {}

    private static final int BUFFER = 64 * 1024;

    /** A connection to a resource that leaves no jar file open once its stream is closed. */
    static URLConnection connect(URL url) throws IOException {
        URLConnection connection = url.openConnection();
        // A cached jar file stays open (and, on Windows, locked); the class loader has its own.
        connection.setUseCaches(false);
        return connection;
    }

    static InputStream open(URL url) throws IOException {
        return connect(url).getInputStream();
    }

    /** Copies IN to OUT (if given); returns the SHA-256 of what was read, in hex. */
    static String copy(InputStream in, OutputStream out) throws IOException {
        Sha256 digest = new Sha256();
        byte[] buffer = new byte[BUFFER];
        for (int n; (n = in.read(buffer)) != -1;) {
            digest.update(buffer, 0, n);
            if (out != null) out.write(buffer, 0, n);
        }
        return hex(digest.digest());
    }

    /** The SHA-256 of a resource, in hex. */
    static String sha256(URL url) throws IOException {
        try (InputStream in = open(url)) {
            return copy(in, null);
        }
    }

    /**
     * The CRC-32 and size of a resource: those its jar entry records, where the URL's connection is a jar's
     * and gives them; else read through.
     */
    static long[] crcAndSize(URL url) throws IOException {
        URLConnection connection = connect(url);
        try (InputStream in = connection.getInputStream()) {
            if (connection instanceof JarURLConnection) {
                JarEntry entry = ((JarURLConnection) connection).getJarEntry();
                if (entry != null && entry.getCrc() != -1 && entry.getSize() != -1) {
                    return new long[] {entry.getCrc(), entry.getSize()};
                }
            }
            return crcAndSize(in);
        }
    }

    /**
     * The CRC-32 and size of a file, read through java.io: Files.newInputStream would start the NIO
     * channels (and load their native libraries) in a JVM that may use none of them otherwise.
     */
    static long[] crcAndSize(Path file) throws IOException {
        try (InputStream in = new FileInputStream(file.toFile())) {
            return crcAndSize(in);
        }
    }

    /** Whether FILE has the size and CRC-32 given (the size first: it costs no read). */
    static boolean matches(Path file, long[] crcAndSize) throws IOException {
        return Files.size(file) == crcAndSize[1] && crcAndSize(file)[0] == crcAndSize[0];
    }

    /** Copies IN to OUT (if given); returns the CRC-32 and size of what was read. */
    static long[] copyCrc(InputStream in, OutputStream out) throws IOException {
        CRC32 crc = new CRC32();
        byte[] buffer = new byte[BUFFER];
        long size = 0;
        for (int n; (n = in.read(buffer)) != -1;) {
            crc.update(buffer, 0, n);
            size += n;
            if (out != null) out.write(buffer, 0, n);
        }
        return new long[] {crc.getValue(), size};
    }

    private static long[] crcAndSize(InputStream in) throws IOException {
        return copyCrc(in, null);
    }

    /** What tells GOT from the CRC-32 and size EXPECTED, or null where they are the same. */
    static String differs(long[] got, long[] expected) {
        if (got[0] == expected[0] && got[1] == expected[1]) return null;
        return String.format("%d bytes of CRC-32 %08x, not %d bytes of CRC-32 %08x", got[1], got[0], expected[1],
                             expected[0]);
    }

    /** What tells the SHA-256 GOT from EXPECTED, or null where they are the same. */
    static String differs(String got, String expected) {
        return got.equals(expected) ? null : "SHA-256 " + got + ", not " + expected;
    }

    static String hex(byte[] bytes) {
        StringBuilder text = new StringBuilder(bytes.length * 2);
        for (byte b : bytes) text.append(Character.forDigit((b >> 4) & 0xf, 16)).append(Character.forDigit(b & 0xf, 16));
        return text.toString();
    }
}
