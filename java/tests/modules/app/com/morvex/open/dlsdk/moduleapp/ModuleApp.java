// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.moduleapp;

import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TrovDownloadAPI;
import com.morvex.open.dlsdk.session.EngineSession;
import java.io.IOException;
import java.lang.module.ModuleDescriptor;
import java.lang.module.ResolvedModule;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.Optional;
import java.util.stream.Stream;

/**
 * The application of the module tests: {@code ModuleApp WHERE} points the natives cache at a new folder,
 * makes one call through the library, and checks that the library and the engine it mapped are the
 * copies in that folder (taken from the natives it was given, not from a folder of java.library.path)
 * and that the API and its natives came from WHERE; then runs the hosts' EngineSession, through the API
 * and through its client layer, whose package the API's module must export:
 *
 * <ul>
 *   <li>{@code module-path}: the API an explicit module, its natives module resolved beside it from a jar;
 *   <li>{@code own-layer}: the same in a module layer of its own, each module with a class loader of its
 *       own;
 *   <li>{@code image}: the API and its natives module read from the runtime image ({@code jrt:});
 *   <li>{@code class-path}: the API in the class path's unnamed module;
 *   <li>{@code own-loader}: the API in the unnamed module of a class loader other than the class path's.
 * </ul>
 *
 * <p>Prints each finding on a line starting "module-app: "; exits with status 1 on a mismatch. Linux only:
 * the mapped files are read from /proc/self/maps.
 */
public final class ModuleApp {
    static final String NATIVES_MODULE_PREFIX = "com.morvex.open.dlsdk.natives.";
    static final List<String> NATIVE_FILES =
        List.of(System.mapLibraryName("jni_pelorn"), System.mapLibraryName("pelorn"));

    private ModuleApp() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 1) {
            System.err.println("usage: ModuleApp module-path|own-layer|image|class-path|own-loader");
            System.exit(2);
        }
        Path cache = Files.createTempDirectory("jni_pelorn-module-app").toRealPath();
        List<String> wrong = new ArrayList<>();
        try {
            System.setProperty("jni_pelorn.cache", cache.toString());
            StringHolder version = new StringHolder();
            int rc = TrovDownloadAPI.version(version);
            System.out.println("module-app: version " + rc + " " + version.value);
            if (rc != 0) wrong.add("version() returned " + rc);

            List<String> mapped = mapped();
            System.out.println("module-app: mapped " + mapped);
            if (mapped.size() != NATIVE_FILES.size() || !mapped.stream().allMatch(f -> f.startsWith(cache + "/"))) {
                wrong.add("the library and the engine are not both mapped from the cache " + cache + ": " + mapped);
            }

            String from = whereFrom();
            System.out.println("module-app: from " + from);
            if (!from.equals(args[0])) wrong.add("the API and its natives came from " + from + ", not " + args[0]);

            String session = EngineSession.run("/module-app");
            for (String line : session.split("\n")) System.out.println("module-app: session: " + line);
            if (!EngineSession.ok(session)) wrong.add("the session through the API and its client layer went wrong");
        } finally {
            try (Stream<Path> files = Files.walk(cache)) {
                files.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
            }
        }
        for (String w : wrong) System.out.println("module-app: WRONG: " + w);
        System.exit(wrong.isEmpty() ? 0 : 1);
    }

    /** Where the API and its natives were found, in the words of the class comment, or what is amiss. */
    static String whereFrom() {
        Module api = TrovDownloadAPI.class.getModule();
        if (!api.isNamed()) {
            boolean nativesModule = ModuleLayer.boot().modules().stream()
                .anyMatch(m -> m.getName().startsWith(NATIVES_MODULE_PREFIX));
            if (nativesModule) return "an unnamed module, with a natives module in the boot layer";
            boolean classPath = TrovDownloadAPI.class.getClassLoader() == ClassLoader.getSystemClassLoader();
            return classPath ? "class-path" : "own-loader";
        }
        ModuleDescriptor descriptor = api.getDescriptor();
        if (descriptor.isAutomatic()) return "the automatic module " + api.getName();
        Optional<ResolvedModule> natives = api.getLayer().configuration().modules().stream()
            .filter(m -> m.name().startsWith(NATIVES_MODULE_PREFIX)).findFirst();
        if (natives.isEmpty()) return "the module " + api.getName() + " with no natives module resolved";
        if (natives.get().reference().descriptor().isAutomatic()) return "an automatic natives module";
        String scheme = natives.get().reference().location().map(URI::getScheme).orElse("nowhere");
        switch (scheme) {
            case "file": return api.getLayer() == ModuleLayer.boot() ? "module-path" : "own-layer";
            case "jrt": return "image";
            default: return "a natives module at a " + scheme + ": location";
        }
    }

    /** The files of the library and the engine whose code this process has mapped, sorted. */
    static List<String> mapped() throws IOException {
        List<String> files = new ArrayList<>();
        for (String line : Files.readAllLines(Paths.get("/proc/self/maps"), StandardCharsets.UTF_8)) {
            String[] fields = line.split("\\s+", 6);
            int slash = line.indexOf('/');
            if (slash < 0 || fields.length < 2 || fields[1].indexOf('x') < 0) continue;
            String file = line.substring(slash);
            if (NATIVE_FILES.contains(file.substring(file.lastIndexOf('/') + 1)) && !files.contains(file)) {
                files.add(file);
            }
        }
        files.sort(null);
        return files;
    }
}
