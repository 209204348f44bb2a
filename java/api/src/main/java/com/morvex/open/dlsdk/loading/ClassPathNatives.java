// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.io.File;
import java.io.IOException;
import java.net.URL;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;

/**
 * Loading from the natives of this platform and of this API's version on the class path: the engine
 * first (or the surrogate in its place, from the natives' surrogate folder: EngineFile), then the
 * library, both extracted into the cache (Cache, Extraction) and loaded from there.
 */
final class ClassPathNatives {
    /** The library to load, the engine where a jar holds one beside it, and the descriptor listing the library. */
    private NativeFile library;
    private NativeFile engineInJar;
    private Descriptor from;
    /** The descriptors of this API's version, where the surrogate's folder may be listed. */
    private final List<Descriptor> own = new ArrayList<Descriptor>();

    private ClassPathNatives() {}

    /** Loads the library and the engine from the class path; false when it holds no natives at all. */
    static boolean load(Attempt a, ClassLoader loader) {
        String resource = Descriptor.resource(a.platform);
        a.step("not in java.library.path; looking on the class path for " + resource);
        List<URL> urls;
        try {
            urls = NativesModules.resources(loader, resource);
        } catch (IOException e) {
            throw Natives.failure(Messages.cannot(a.libraryFile) + " from the class path: " + resource
                                      + " cannot be read: " + e, e);
        }
        if (urls.isEmpty()) return otherPlatformsOnly(a, loader);
        ClassPathNatives natives = new ClassPathNatives();
        natives.find(a, urls);
        File file = natives.engine(a, loader);
        if (file != null) {
            EngineFile engine = EngineFile.of(a, file, natives.library.url, Surrogate.inJar(natives.own));
            try {
                a.loading(engine.words + " before " + a.libraryFile, a.engineFile);
                Natives.loadEngine(engine.path);
            } catch (UnsatisfiedLinkError e) {
                throw Natives.failure(Messages.classPath(a, Natives.oneLine(e)), e);
            }
        }
        natives.extractAndLoad(a);
        return true;
    }

    /**
     * Takes the library from the first descriptor of this API's version that lists it, and the engine from
     * the first that lists it; natives of another version are passed over.
     */
    private void find(Attempt a, List<URL> urls) {
        List<Descriptor> others = new ArrayList<Descriptor>();
        for (URL url : urls) {
            Descriptor d = Descriptor.read(a, url);
            Natives.debug("natives " + a.platform + " " + d.version + " in " + url);
            if (!d.version.equals(ApiVersion.VERSION)) {
                Natives.debug("passed over: not of this API's version " + ApiVersion.VERSION);
                others.add(d);
                continue;
            }
            own.add(d);
            if (library == null && (library = d.listed(a.libraryFile)) != null) from = d;
            if (engineInJar == null) engineInJar = d.listed(a.engineFile);
        }
        if (others.size() == urls.size()) throw Natives.failure(Messages.wrongVersion(a, others), null);
        if (library == null) {
            throw Natives.failure(Messages.cannot(a.libraryFile) + " from the class path: no "
                                      + Descriptor.resource(a.platform) + " lists it " + urls + ".", null);
        }
        library = library.asRecorded(WarmStart.record(a.platform));
        a.source = " (natives " + a.platform + " " + from.version + ", " + from.url + ")";
    }

    /**
     * The engine: named by the property, beside the library in a jar (then extracted with it: null is
     * returned), in a folder of java.library.path, or left to the system's own search (null).
     */
    private File engine(Attempt a, ClassLoader loader) {
        File named = Natives.namedEngine(a, a.source);
        if (named != null) {
            engineInJar = null;
            a.engineFrom = "the engine " + named + " named by " + Natives.ENGINE_PROPERTY;
            Natives.debug("engine: " + a.engineFrom);
            return named;
        }
        if (engineInJar == null) engineInJar = unlistedEngine(a, loader);
        a.engineBeside = engineInJar != null;
        if (engineInJar != null) {
            a.engineFrom = "the engine " + a.engineFile + " beside it in " + engineInJar.url;
            Natives.debug("engine: " + a.engineFrom);
            return null;
        }
        File folder = LibraryPath.findFolder(a.searchPath, a.engineFile);
        File engine = folder == null ? null : new File(folder, a.engineFile);
        a.engineFrom = engine == null ? "the engine " + a.engineFile + " left to the system's search"
                                      : "the engine " + engine + " from java.library.path";
        Natives.debug("engine: " + a.engineFrom);
        return engine;
    }

    /** An engine in the natives' resource folder of a jar with no descriptor (a team's own), or null. */
    private static NativeFile unlistedEngine(Attempt a, ClassLoader loader) {
        URL url = loader.getResource(Descriptor.RESOURCES + a.platform + "/" + a.engineFile);
        if (url == null) return null;
        try {
            return NativeFile.unlisted(a.engineFile, url);
        } catch (IOException e) {
            throw Natives.failure(Messages.cannot(a.libraryFile) + " from the class path: " + url + " cannot be read: "
                                      + e, e);
        }
    }

    /** Extracts the natives into the first cache folder that takes them and loads them from there. */
    private void extractAndLoad(Attempt a) {
        List<NativeFile> natives = new ArrayList<NativeFile>();
        natives.add(library);
        if (engineInJar != null) natives.add(engineInJar);
        for (Cache cache : Cache.folders(a, Cache.key(from.version, a.platform, natives))) {
            a.step("extracting into " + cache.dir);
            try {
                Extraction.extract(a, cache, natives);
            } catch (Cache.Unusable e) {
                a.tried(cache.dir, e.getMessage(), e.kind);
                continue;
            }
            if (loadFrom(a, cache)) return;
        }
        throw Natives.failure(a.loadedElsewhere != null ? Messages.noFileOfItsOwn(a) : Messages.noFolder(a),
                              a.lastRefusal);
    }

    /** Loads the natives extracted into CACHE; false when the folder cannot serve (noted in the attempt). */
    private boolean loadFrom(Attempt a, Cache cache) {
        Path file = cache.dir.resolve(a.libraryFile);
        EngineFile engine = null;
        if (engineInJar != null) {
            engine = EngineFile.of(a, cache.dir.resolve(a.engineFile).toFile(), file.toFile(), Surrogate.inJar(own));
        }
        try {
            if (engine != null) {
                a.loading(engine.words + " before " + a.libraryFile, a.engineFile);
                Natives.loadEngine(engine.path);
            }
            OtherLoaders.loadOrOwn(a, cache, file, library.crcAndSize());
            return true;
        } catch (Cache.Unusable e) {
            a.tried(cache.dir, e.getMessage(), e.kind);
        } catch (IOException e) {
            a.tried(cache.dir, e.toString(), Attempt.Kind.OTHER);
        } catch (UnsatisfiedLinkError e) {
            String why = cache.whyNotMapped(e);
            if (why == null) throw Natives.failure(Messages.classPath(a, Natives.oneLine(e)), e);
            a.tried(cache.dir, why, Attempt.Kind.NOEXEC);
            a.lastRefusal = e;
        }
        return false;
    }

    /** Natives of other platforms only, or none: System.loadLibrary may still find one; else says what is missing. */
    private static boolean otherPlatformsOnly(Attempt a, ClassLoader loader) {
        Map<String, String> found = new TreeMap<String, String>();
        for (String other : Platform.all()) {
            URL url = other.equals(a.platform) ? null : loader.getResource(Descriptor.resource(other));
            if (url != null) found.put(other, Descriptor.versionOf(url));
        }
        if (found.isEmpty()) {
            Natives.debug("no natives on the class path");
            return false;
        }
        Natives.debug("no natives for " + a.platform + " on the class path; natives for " + found.keySet());
        try {
            a.step("loading through System.loadLibrary(\"" + Natives.LIBRARY + "\")");
            System.loadLibrary(Natives.LIBRARY);
            Natives.debug("loaded");
            return true;
        } catch (UnsatisfiedLinkError e) {
            throw Natives.failure(Messages.wrongPlatform(a, found.keySet(), Natives.oneLine(e)), e);
        }
    }
}
