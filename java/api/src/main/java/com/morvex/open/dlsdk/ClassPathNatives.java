// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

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
 * first, then the library, both extracted into the cache (Cache, Extraction) and loaded from there.
 */
final class ClassPathNatives {
    private ClassPathNatives() {}

    /** Loads the library and the engine from the class path; false when it holds no natives at all. */
    static boolean load(ClassLoader loader, String platform, String libraryFile, String engineFile, String searchPath) {
        String resource = Descriptor.resource(platform);
        NativeLibrary.debug("not in java.library.path; looking on the class path for " + resource);
        List<URL> urls;
        try {
            urls = NativesModules.resources(loader, resource);
        } catch (IOException e) {
            throw NativeLibrary.failure(Messages.cannot(libraryFile) + " from the class path: " + resource
                                            + " cannot be read: " + e, e);
        }
        if (urls.isEmpty()) return otherPlatformsOnly(loader, platform);

        // Natives of another version are passed over. The library from the first descriptor that lists it;
        // the engine from the first that lists it, else from whatever jar holds it in the same folder.
        List<Descriptor> others = new ArrayList<Descriptor>();
        NativeFile library = null;
        NativeFile engineInJar = null;
        Descriptor from = null;
        for (URL url : urls) {
            Descriptor d = Descriptor.read(url, platform, libraryFile);
            NativeLibrary.debug("natives " + platform + " " + d.version + " in " + url);
            if (!d.version.equals(ApiVersion.VERSION)) {
                NativeLibrary.debug("passed over: not of this API's version " + ApiVersion.VERSION);
                others.add(d);
                continue;
            }
            if (library == null && (library = d.listed(libraryFile)) != null) from = d;
            if (engineInJar == null) engineInJar = d.listed(engineFile);
        }
        if (others.size() == urls.size()) {
            throw NativeLibrary.failure(Messages.wrongVersion(libraryFile, platform, others), null);
        }
        if (library == null) {
            throw NativeLibrary.failure(Messages.cannot(libraryFile) + " from the class path: no " + resource
                                            + " lists it " + urls + ".", null);
        }
        String source = " (natives " + platform + " " + from.version + ", " + from.url + ")";

        // The engine: named by the property, beside the library in a jar, in a folder of java.library.path,
        // or left to the system's own search.
        String engineProperty = System.getProperty(NativeLibrary.ENGINE_PROPERTY, "");
        File engine = null;
        String engineFrom;
        if (!engineProperty.isEmpty()) {
            engineInJar = null;
            engine = new File(engineProperty).getAbsoluteFile();
            engineFrom = "the engine " + engine + " named by " + NativeLibrary.ENGINE_PROPERTY;
            if (!engine.isFile()) {
                throw NativeLibrary.failure(Messages.cannot(libraryFile) + source + ":" + System.lineSeparator()
                                                + NativeLibrary.ENGINE_PROPERTY + " names " + engine
                                                + ", which is not a file.", null);
            }
        } else {
            if (engineInJar == null) {
                URL url = loader.getResource(Descriptor.RESOURCES + platform + "/" + engineFile);
                if (url != null) {
                    try {
                        engineInJar = NativeFile.unlisted(engineFile, url);
                    } catch (IOException e) {
                        throw NativeLibrary.failure(Messages.cannot(libraryFile) + " from the class path: " + url
                                                        + " cannot be read: " + e, e);
                    }
                }
            }
            if (engineInJar != null) {
                engineFrom = "the engine " + engineFile + " beside it in " + engineInJar.url;
            } else {
                File folder = LibraryPath.findFolder(searchPath, engineFile);
                engine = folder == null ? null : new File(folder, engineFile);
                engineFrom = folder == null ? "the engine " + engineFile + " left to the system's search"
                                            : "the engine " + engine + " from java.library.path";
            }
        }
        NativeLibrary.debug("engine: " + engineFrom);
        String took = "Took " + libraryFile + " from the class path" + source + ", " + engineFrom + ".";
        if (engine != null) {
            try {
                NativeLibrary.loadEngine(engine.getPath());
            } catch (UnsatisfiedLinkError e) {
                throw explained("the engine " + engine + " before " + libraryFile, took, engineFile, libraryFile,
                                engineFile, false, e);
            }
        }

        List<NativeFile> natives = new ArrayList<NativeFile>();
        natives.add(library);
        if (engineInJar != null) natives.add(engineInJar);
        String key = Cache.key(from.version, platform, natives);
        List<Messages.Tried> tried = new ArrayList<Messages.Tried>();
        Path loadedElsewhere = null;
        UnsatisfiedLinkError lastError = null;
        for (Cache cache : Cache.folders(key)) {
            NativeLibrary.debug("extracting into " + cache.dir);
            try {
                Extraction.extract(cache, natives);
            } catch (Cache.Unusable e) {
                NativeLibrary.debug("cannot use " + cache.dir + ": " + e.getMessage());
                tried.add(new Messages.Tried(cache.dir, e.getMessage(), e.noexec, e.readOnly));
                continue;
            }
            String loading = null;
            String loadingFile = null;
            Path file = cache.dir.resolve(libraryFile);
            try {
                if (engineInJar != null) {
                    loadingFile = engineFile;
                    loading = "the engine " + cache.dir.resolve(engineFile) + " before " + libraryFile;
                    NativeLibrary.loadEngine(cache.dir.resolve(engineFile).toString());
                }
                loadingFile = libraryFile;
                loading = file.toString();
                NativeLibrary.debug("loading " + loading);
                try {
                    System.load(loading);
                } catch (UnsatisfiedLinkError e) {
                    if (!OtherLoaders.loadedByAnother(e)) throw e;
                    NativeLibrary.debug(loading + " is loaded by another class loader of this JVM");
                    loadedElsewhere = file;
                    loading = OtherLoaders.load(cache, file, library.crcAndSize()).toString();
                }
                NativeLibrary.debug("loaded");
                return true;
            } catch (Cache.Unusable | IOException e) {
                String why = e.getMessage();
                NativeLibrary.debug("cannot use " + cache.dir + ": " + why);
                boolean readOnly = e instanceof Cache.Unusable && ((Cache.Unusable) e).readOnly;
                tried.add(new Messages.Tried(cache.dir, why, false, readOnly));
            } catch (UnsatisfiedLinkError e) {
                String why = cache.whyNotMapped(e);
                if (why == null) {
                    throw explained(loading, took, loadingFile, libraryFile, engineFile, engineInJar != null, e);
                }
                NativeLibrary.debug("cannot use " + cache.dir + ": " + why);
                tried.add(new Messages.Tried(cache.dir, why, true, false));
                lastError = e;
            }
        }
        String message = loadedElsewhere != null
            ? Messages.noFileOfItsOwn(libraryFile, loadedElsewhere, tried)
            : Messages.nowhere(Messages.cannot(libraryFile) + " from the class path" + source
                                   + ": no folder could take it.", tried);
        throw NativeLibrary.failure(message, lastError);
    }

    static UnsatisfiedLinkError explained(String loading, String took, String failedFile, String libraryFile,
                                          String engineFile, boolean engineBeside, UnsatisfiedLinkError e) {
        return NativeLibrary.failure(Messages.classPath(loading, took, failedFile, libraryFile, engineFile,
                                                        engineBeside, NativeLibrary.oneLine(e)), e);
    }

    /** Natives of other platforms only, or none: System.loadLibrary may still find one; else says what is missing. */
    private static boolean otherPlatformsOnly(ClassLoader loader, String platform) {
        Map<String, String> found = new TreeMap<String, String>();
        for (String other : Platform.all()) {
            URL url = other.equals(platform) ? null : loader.getResource(Descriptor.resource(other));
            if (url != null) found.put(other, Descriptor.versionOf(url));
        }
        if (found.isEmpty()) {
            NativeLibrary.debug("no natives on the class path");
            return false;
        }
        NativeLibrary.debug("no natives for " + platform + " on the class path; natives for " + found.keySet());
        try {
            NativeLibrary.debug("loading through System.loadLibrary(\"" + NativeLibrary.LIBRARY + "\")");
            System.loadLibrary(NativeLibrary.LIBRARY);
            NativeLibrary.debug("loaded");
            return true;
        } catch (UnsatisfiedLinkError e) {
            throw NativeLibrary.failure(Messages.wrongPlatform(platform, found.keySet(), NativeLibrary.oneLine(e)), e);
        }
    }
}
