// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import com.morvex.open.dlsdk.testing.ProcessFacts;
import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;

/**
 * The program a loading test starts in a JVM of its own. It loads the native library one way, makes one
 * call through it, and prints on standard output, each line starting "probe: ", either "loaded" or
 * "failed" with the message and the cause of the UnsatisfiedLinkError; then the files of the two libraries
 * mapped into the process, as the system tells them (ProcessFacts), or "unknown" where it cannot.
 *
 * <p>usage: LoadProbe api | plain LIBRARY | own-lookup LIBRARY | two-loaders
 *
 * <ul>
 *   <li>api: the first use of TrovDownloadAPI loads it, as in an application;
 *   <li>plain: System.load(LIBRARY) and nothing else;
 *   <li>own-lookup: TrovDownloadAPI in a class loader of its own, whose findLibrary answers LIBRARY for
 *       jni_pelorn, as an application server or plug-in host would;
 *   <li>two-loaders: as api, then TrovDownloadAPI again in a class loader of its own without a lookup of
 *       its own, as two applications in one server would.
 * </ul>
 */
public final class LoadProbe {
    private LoadProbe() {}

    public static void main(String[] args) throws Exception {
        try {
            switch (args[0]) {
                case "api":
                    TrovDownloadAPI.version(new StringHolder());
                    break;
                case "plain":
                    System.load(args[1]);
                    break;
                case "own-lookup":
                    versionThroughOwnLoader(args[1]);
                    break;
                case "two-loaders":
                    TrovDownloadAPI.version(new StringHolder());
                    versionThroughOwnLoader(null);
                    break;
                default:
                    throw new IllegalArgumentException(args[0]);
            }
            System.out.println("probe: loaded");
        } catch (UnsatisfiedLinkError e) {
            System.out.println("probe: failed");
            for (String line : String.valueOf(e.getMessage()).split("\\R")) {
                System.out.println("probe: message " + line);
            }
            Throwable cause = e.getCause();
            // On one line, as the message quotes it.
            System.out.println("probe: cause " + (cause == null ? "none" : cause.getClass().getName() + ": "
                               + String.valueOf(cause.getMessage()).replaceAll("\\s*\\R\\s*", " ")));
        }
        printMappedLibraries();
    }

    /** version() of a TrovDownloadAPI in a class loader of its own that finds jni_pelorn at LIBRARY, if given. */
    private static void versionThroughOwnLoader(String library) throws Exception {
        URL[] jars = {
            TrovDownloadAPI.class.getProtectionDomain().getCodeSource().getLocation(),
            StringHolder.class.getProtectionDomain().getCodeSource().getLocation()};
        // The parent: the platform class loader from Java 9 on, the extension class loader before; either
        // way one that sees neither class.
        ClassLoader parent = ClassLoader.getSystemClassLoader().getParent();
        try (URLClassLoader own = new URLClassLoader(jars, parent) {
                @Override
                protected String findLibrary(String name) {
                    return name.equals("jni_pelorn") ? library : super.findLibrary(name);
                }
            }) {
            Class<?> holder = own.loadClass(StringHolder.class.getName());
            Class<?> api = Class.forName(TrovDownloadAPI.class.getName(), true, own);
            Method version = api.getMethod("version", holder);
            version.invoke(null, holder.getConstructor().newInstance());
        } catch (InvocationTargetException e) {
            if (e.getCause() instanceof UnsatisfiedLinkError) throw (UnsatisfiedLinkError) e.getCause();
            throw e;
        }
    }

    /**
     * Every file of ours mapped into this process, as the system tells them (ProcessFacts); where it
     * cannot, "unknown" and why.
     */
    private static void printMappedLibraries() throws IOException, InterruptedException {
        String unknown = ProcessFacts.unknownHere();
        if (unknown != null) {
            System.out.println("probe: unknown " + unknown);
            return;
        }
        String[] ours = {System.mapLibraryName("jni_pelorn"), System.mapLibraryName("pelorn")};
        for (String file : ProcessFacts.mappedFiles(ours)) {
            System.out.println("probe: mapped " + file);
        }
    }
}
