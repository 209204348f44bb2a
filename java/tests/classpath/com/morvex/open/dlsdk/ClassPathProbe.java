// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import com.morvex.open.dlsdk.testing.ProcessFacts;
import java.io.File;
import java.lang.reflect.Field;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.ArrayList;
import java.util.List;
import java.util.TreeMap;

/**
 * The program a class-path loading test starts in a JVM of its own: the first use of TrovDownloadAPI
 * loads the library, one call goes through it. It prints on standard output, each line starting
 * "probe: ", either "loaded" and the version the call returned, or "failed" with the message and the
 * cause of the UnsatisfiedLinkError; then the files of the library and the engine whose code is mapped
 * into the process, as the system tells them (ProcessFacts).
 *
 * <p>With the arguments {@code loaders N [JAR...]}: the class of the application's class loader, then
 * two more class loaders alive at once, then N made and dropped in turn, each holding the API jars and
 * the JARs given, its own TrovDownloadAPI loaded and each of the seventeen methods called through it;
 * for each a line "loader NAME: N calls, version RC VERSION".
 *
 * <p>Given jni_pelorn.test.load (files separated by File.pathSeparator), it loads those files with
 * System.load instead, in order, and prints "loaded" (or "failed" as above). Given
 * jni_pelorn.test.hold=true, it then prints "holding" and keeps them loaded until its standard input ends.
 */
public final class ClassPathProbe {
    private ClassPathProbe() {}

    public static void main(String[] args) throws Exception {
        List<String> loaders = new ArrayList<String>();
        String load = System.getProperty("jni_pelorn.test.load", "");
        try {
            if (!load.isEmpty()) {
                for (String file : load.split(File.pathSeparator)) System.load(file);
                System.out.println("probe: loaded");
            } else if (args.length > 0 && args[0].equals("loaders")) {
                everyLoader(Integer.parseInt(args[1]), args, loaders);
                System.out.println("probe: loaded");
                System.out.println("probe: version 0 (through each class loader)");
            } else {
                StringHolder version = new StringHolder();
                int rc = TrovDownloadAPI.version(version);
                System.out.println("probe: loaded");
                System.out.println("probe: version " + rc + " " + version.value);
            }
        } catch (UnsatisfiedLinkError e) {
            System.out.println("probe: failed");
            for (String line : String.valueOf(e.getMessage()).split("\\R")) {
                System.out.println("probe: message " + line);
            }
            Throwable cause = e.getCause();
            System.out.println("probe: cause " + (cause == null ? "none" : cause.getClass().getName() + ": "
                               + String.valueOf(cause.getMessage()).replaceAll("\\s*\\R\\s*", " ")));
        }
        for (String line : loaders) System.out.println("probe: loader " + line);
        for (String file : ProcessFacts.mappedFiles(System.mapLibraryName("jni_pelorn"), System.mapLibraryName("pelorn"))) {
            System.out.println("probe: mapped " + file);
        }
        if (Boolean.getBoolean("jni_pelorn.test.hold")) {
            System.out.println("probe: holding");
            System.out.flush();
            while (System.in.read() != -1) {
                // until the test closes this end
            }
        }
    }

    private static void everyLoader(int inTurn, String[] args, List<String> lines) throws Exception {
        List<URL> jars = new ArrayList<URL>();
        jars.add(TrovDownloadAPI.class.getProtectionDomain().getCodeSource().getLocation());
        jars.add(StringHolder.class.getProtectionDomain().getCodeSource().getLocation());
        for (int i = 2; i < args.length; i++) jars.add(new File(args[i]).toURI().toURL());
        URL[] urls = jars.toArray(new URL[0]);
        // The parent sees neither class: the platform class loader from Java 9 on, the extension one before.
        ClassLoader parent = ClassLoader.getSystemClassLoader().getParent();

        lines.add("application: " + callEach(ClassPathProbe.class.getClassLoader()));
        try (URLClassLoader first = new URLClassLoader(urls, parent);
             URLClassLoader second = new URLClassLoader(urls, parent)) {
            lines.add("first: " + callEach(first));
            lines.add("second: " + callEach(second));
        }
        // Each dropped, not collected, before the next is made.
        for (int i = 1; i <= inTurn; i++) {
            try (URLClassLoader next = new URLClassLoader(urls, parent)) {
                lines.add("in turn " + i + ": " + callEach(next));
            }
        }
    }

    /** Loads TrovDownloadAPI through LOADER and calls each of its native methods, init first and uninit last. */
    private static String callEach(ClassLoader loader) throws Exception {
        Class<?> api = Class.forName(TrovDownloadAPI.class.getName(), true, loader);
        TreeMap<String, Method> natives = new TreeMap<String, Method>();
        for (Method m : api.getDeclaredMethods()) {
            if (Modifier.isNative(m.getModifiers())) natives.put(m.getName(), m);
        }
        List<Method> order = new ArrayList<Method>();
        order.add(natives.remove("init"));
        Method uninit = natives.remove("uninit");
        Method version = natives.remove("version");
        order.addAll(natives.values());
        order.add(uninit);
        String work = new File(System.getProperty("java.io.tmpdir"), "probe-engine").getPath();
        int calls = 0;
        for (Method m : order) {
            invoke(m, arguments(m, work));
            calls++;
        }
        Object[] holder = arguments(version, work);
        Object rc = invoke(version, holder);
        calls++;
        return calls + " calls, version " + rc + " " + holder[0].getClass().getField("value").get(holder[0]);
    }

    private static Object invoke(Method m, Object[] arguments) throws Exception {
        try {
            return m.invoke(null, arguments);
        } catch (InvocationTargetException e) {
            if (e.getCause() instanceof Error) throw (Error) e.getCause();
            throw e;
        }
    }

    /** Arguments of the method's types, objects of the classes of its own class loader, their texts filled. */
    private static Object[] arguments(Method m, String work) throws Exception {
        Class<?>[] types = m.getParameterTypes();
        Object[] values = new Object[types.length];
        for (int i = 0; i < types.length; i++) {
            Class<?> t = types[i];
            if (t == String.class) {
                values[i] = "url";
            } else if (t == int.class) {
                values[i] = 1;
            } else if (t == long.class) {
                values[i] = 1L;
            } else if (t == boolean.class) {
                values[i] = false;
            } else if (t == long[].class) {
                values[i] = new long[4];
            } else {
                Object o = t.getConstructor().newInstance();
                for (Field f : t.getFields()) {
                    if (f.getType() == String.class) f.set(o, f.getName().equals("url") ? "http://127.0.0.1/x" : work);
                }
                values[i] = o;
            }
        }
        return values;
    }
}
