// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.hosts;

import java.lang.module.Configuration;
import java.lang.module.ModuleFinder;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.List;
import java.util.Set;

/**
 * A module layer as plug-in hosts make them: the modules of the jars given, each defined to a class
 * loader of its own, resolved from one application module with the services it and its modules use
 * bound, and native access enabled for the API's module where the JDK asks for it (22 and later).
 *
 * <p>{@code ManyLoadersLayer MODULE/MAIN_CLASS JAR... -- ARG...} makes the layer and runs MAIN_CLASS of
 * MODULE in it with the ARGs.
 */
public final class ManyLoadersLayer {
    private ManyLoadersLayer() {}

    public static void main(String[] args) throws Throwable {
        int dashes = Arrays.asList(args).indexOf("--");
        int slash = args.length > 0 ? args[0].indexOf('/') : -1;
        if (dashes < 2 || slash < 0) {
            System.err.println("usage: ManyLoadersLayer MODULE/MAIN_CLASS JAR... -- ARG...");
            System.exit(2);
        }
        String module = args[0].substring(0, slash);
        Path[] jars = Arrays.asList(args).subList(1, dashes).stream().map(Paths::get).toArray(Path[]::new);
        ModuleLayer boot = ModuleLayer.boot();
        Configuration configuration =
            boot.configuration().resolveAndBind(ModuleFinder.of(jars), ModuleFinder.of(), Set.of(module));
        ModuleLayer.Controller controller = ModuleLayer.defineModulesWithManyLoaders(
            configuration, List.of(boot), ClassLoader.getPlatformClassLoader());
        ModuleLayer layer = controller.layer();
        enableNativeAccess(controller, layer.findModule("com.morvex.open.dlsdk").orElseThrow());

        Class<?> main = layer.findLoader(module).loadClass(args[0].substring(slash + 1));
        String[] rest = Arrays.copyOfRange(args, dashes + 1, args.length);
        try {
            main.getMethod("main", String[].class).invoke(null, (Object) rest);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }

    /** ModuleLayer.Controller.enableNativeAccess, of JDK 22 and later; nothing on older JDKs. */
    static void enableNativeAccess(ModuleLayer.Controller controller, Module target) throws Exception {
        Method enable;
        try {
            enable = ModuleLayer.Controller.class.getMethod("enableNativeAccess", Module.class);
        } catch (NoSuchMethodException e) {
            return;
        }
        enable.invoke(controller, target);
    }
}
