// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import com.morvex.open.dlsdk.natives.NativesModule;
import java.io.IOException;
import java.net.URL;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.ServiceConfigurationError;
import java.util.ServiceLoader;

/**
 * Where the natives' resources are found. The class loader of the API finds them on the class path, on
 * the module path and in a runtime image, where one class loader holds the API and the natives modules.
 * A module layer that gives each module a class loader of its own (a plug-in host's) holds the natives
 * modules in loaders the API's does not search: they are reached as the providers of
 * {@link NativesModule} bound to the API, each asked through its own class loader.
 */
final class NativesModules {
    private NativesModules() {}

    /** The URLs of the resource NAME: the API's loader's, else those of the natives modules' loaders. */
    static List<URL> resources(ClassLoader loader, String name) throws IOException {
        List<URL> found = Collections.list(loader.getResources(name));
        if (!found.isEmpty()) return found;
        List<ClassLoader> asked = new ArrayList<ClassLoader>();
        asked.add(loader);
        try {
            for (NativesModule provider : ServiceLoader.load(NativesModule.class, loader)) {
                ClassLoader own = provider.getClass().getClassLoader();
                if (own == null || asked.contains(own)) continue;
                asked.add(own);
                found.addAll(Collections.list(own.getResources(name)));
            }
        } catch (ServiceConfigurationError e) {
            Natives.debug("natives modules cannot be listed: " + e);
        }
        return found;
    }
}
