// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.osgi;

import java.lang.reflect.Method;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.HashMap;
import java.util.Map;
import org.osgi.framework.Bundle;
import org.osgi.framework.BundleContext;
import org.osgi.framework.Constants;
import org.osgi.framework.launch.Framework;

/**
 * The test kit's bundle in an OSGi framework beside the API bundle, with no natives fragment: both
 * resolve and start, the test kit's classes see the API's classes of the API bundle, and an engine of the
 * test kit opens a handle of the API bundle's layer, whose version text is the test kit's.
 *
 * <p>{@code TestkitBundleHost WORK API_JAR TESTKIT_JAR [--java-se-capability]}; exit status 0 when all
 * held, 1 with what did not.
 */
public final class TestkitBundleHost {
    private TestkitBundleHost() {}

    public static void main(String[] args) throws Exception {
        if (args.length < 3) {
            System.err.println("usage: TestkitBundleHost WORK API_JAR TESTKIT_JAR [--java-se-capability]");
            System.exit(2);
        }
        Path work = Paths.get(args[0]);
        Map<String, String> config = new HashMap<>();
        config.put(Constants.FRAMEWORK_STORAGE, work.resolve("framework-testkit").toString());
        config.put(Constants.FRAMEWORK_STORAGE_CLEAN, Constants.FRAMEWORK_STORAGE_CLEAN_ONFIRSTINIT);
        if (args.length > 3 && args[3].equals("--java-se-capability")) {
            config.put(Constants.FRAMEWORK_SYSTEMCAPABILITIES_EXTRA, OsgiHost.javaSeCapability());
        }
        Framework framework = OsgiHost.frameworkFactory().newFramework(config);
        framework.start();
        try {
            BundleContext context = framework.getBundleContext();
            Bundle api = context.installBundle(Paths.get(args[1]).toUri().toString());
            Bundle testkit = context.installBundle(Paths.get(args[2]).toUri().toString());
            api.start();
            testkit.start();

            Class<?> fakeClass = testkit.loadClass("com.morvex.open.dlsdk.testkit.InMemoryEngine");
            Class<?> engineClass = api.loadClass("com.morvex.open.dlsdk.client.Engine");
            Object fake = fakeClass.getConstructor().newInstance();
            Method open = fakeClass.getMethod("open");
            if (open.getReturnType() != engineClass) {
                fail("the test kit's Engine is not the API bundle's: " + open.getReturnType().getClassLoader());
            }
            Object engine = open.invoke(fake);
            String version = (String) engineClass.getMethod("engineVersion").invoke(engine);
            engineClass.getMethod("close").invoke(engine);
            if (!version.startsWith("jni_pelorn-testkit ")) fail("the engine's version text: " + version);
            say("bundles " + api.getSymbolicName() + " " + api.getVersion() + " and " + testkit.getSymbolicName()
                    + " " + testkit.getVersion() + " active; the test kit's engine says: " + version);
        } finally {
            framework.stop();
            framework.waitForStop(60_000);
        }
    }

    private static void fail(String what) {
        System.err.println("osgi-testkit: FAIL: " + what);
        System.exit(1);
    }

    private static void say(String s) {
        System.out.println("osgi-testkit: " + s);
    }
}
