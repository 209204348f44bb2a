// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Enumeration;
import java.util.List;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;
import org.junit.jupiter.api.Test;

class ApiShapeTest {
    @Test
    void declaresTheSeventeenNativesAsStaticMethods() {
        ApiSignatures.assertNativeMethods(TrovDownloadAPI.class, true);
    }

    @Test
    void dataClassesHaveTheFieldsTheNativeSideLooksUp() {
        ApiSignatures.assertDataClasses();
    }

    /** The API's package holds what users see: every class of it in the API jar is public. */
    @Test
    void everyClassOfTheApiPackageIsPublic() throws Exception {
        File jar = new File(TrovDownloadAPI.class.getProtectionDomain().getCodeSource().getLocation().toURI());
        List<String> classes = new ArrayList<String>();
        try (JarFile file = new JarFile(jar)) {
            for (Enumeration<JarEntry> entries = file.entries(); entries.hasMoreElements();) {
                String name = entries.nextElement().getName();
                if (name.matches("com/morvex/open/dlsdk/[A-Za-z0-9]+\\.class")) classes.add(name);
            }
        }
        assertTrue(classes.contains("com/morvex/open/dlsdk/TrovDownloadAPI.class"), classes.toString());
        for (String name : classes) {
            Class<?> c = Class.forName(name.replace('/', '.').replace(".class", ""), false, getClass().getClassLoader());
            assertTrue(Modifier.isPublic(c.getModifiers()), c + " is not public");
        }
    }
}
