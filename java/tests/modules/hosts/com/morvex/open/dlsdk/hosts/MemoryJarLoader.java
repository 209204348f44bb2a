// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.hosts;

import java.io.ByteArrayInputStream;
import java.io.FileNotFoundException;
import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.InvocationTargetException;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLConnection;
import java.net.URLStreamHandler;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.Enumeration;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.zip.ZipEntry;
import java.util.zip.ZipInputStream;

/**
 * A class loader of jars held in memory, as launchers of jars nested in a jar have: its classes and
 * resources come from the jars' bytes, its resources by URLs of a scheme of its own
 * ({@code memory-jar:/<jar index>/<entry>}) that no file, {@code jar:} or {@code jrt:} handler knows. Its
 * parent is the platform class loader, so nothing of the class path is seen through it.
 *
 * <p>{@code MemoryJarLoader MAIN_CLASS JAR... -- ARG...} reads the jars, loads MAIN_CLASS through the
 * loader and runs its main method with the ARGs.
 */
public final class MemoryJarLoader extends ClassLoader {
    static final String SCHEME = "memory-jar";

    private final List<Map<String, byte[]>> jars = new ArrayList<>();
    private final URLStreamHandler handler = new URLStreamHandler() {
        @Override
        protected URLConnection openConnection(URL url) throws IOException {
            byte[] bytes = entry(url);
            if (bytes == null) throw new FileNotFoundException(url.toString());
            return new URLConnection(url) {
                @Override
                public void connect() {}

                @Override
                public InputStream getInputStream() {
                    return new ByteArrayInputStream(bytes);
                }

                @Override
                public long getContentLengthLong() {
                    return bytes.length;
                }
            };
        }
    };

    MemoryJarLoader(List<byte[]> jarFiles) throws IOException {
        super(ClassLoader.getPlatformClassLoader());
        for (byte[] file : jarFiles) {
            Map<String, byte[]> entries = new HashMap<>();
            try (ZipInputStream zip = new ZipInputStream(new ByteArrayInputStream(file))) {
                for (ZipEntry e; (e = zip.getNextEntry()) != null;) {
                    if (!e.isDirectory()) entries.put(e.getName(), zip.readAllBytes());
                }
            }
            jars.add(entries);
        }
    }

    /** The bytes a URL of this loader names, or null. */
    byte[] entry(URL url) {
        String path = url.getPath();
        int slash = path.indexOf('/', 1);
        if (!url.getProtocol().equals(SCHEME) || !path.startsWith("/") || slash < 0) return null;
        int jar;
        try {
            jar = Integer.parseInt(path.substring(1, slash));
        } catch (NumberFormatException e) {
            return null;
        }
        return jar < jars.size() ? jars.get(jar).get(path.substring(slash + 1)) : null;
    }

    @Override
    protected Class<?> findClass(String name) throws ClassNotFoundException {
        String entry = name.replace('.', '/') + ".class";
        for (Map<String, byte[]> jar : jars) {
            byte[] bytes = jar.get(entry);
            if (bytes != null) return defineClass(name, bytes, 0, bytes.length);
        }
        throw new ClassNotFoundException(name);
    }

    @Override
    protected URL findResource(String name) {
        List<URL> urls = urls(name);
        return urls.isEmpty() ? null : urls.get(0);
    }

    @Override
    protected Enumeration<URL> findResources(String name) {
        return Collections.enumeration(urls(name));
    }

    private List<URL> urls(String name) {
        List<URL> urls = new ArrayList<>();
        for (int i = 0; i < jars.size(); i++) {
            if (!jars.get(i).containsKey(name)) continue;
            try {
                urls.add(new URL(SCHEME, null, -1, "/" + i + "/" + name, handler));
            } catch (MalformedURLException e) {
                throw new IllegalStateException(e);
            }
        }
        return urls;
    }

    public static void main(String[] args) throws Throwable {
        int dashes = Arrays.asList(args).indexOf("--");
        if (dashes < 2) {
            System.err.println("usage: MemoryJarLoader MAIN_CLASS JAR... -- ARG...");
            System.exit(2);
        }
        List<byte[]> files = new ArrayList<>();
        for (String jar : Arrays.asList(args).subList(1, dashes)) files.add(Files.readAllBytes(Paths.get(jar)));
        MemoryJarLoader loader = new MemoryJarLoader(files);
        Class<?> main = Class.forName(args[0], true, loader);
        if (main.getClassLoader() != loader) throw new IllegalStateException(main + " not loaded from memory");
        String[] rest = Arrays.copyOfRange(args, dashes + 1, args.length);
        try {
            main.getMethod("main", String[].class).invoke(null, (Object) rest);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }
}
