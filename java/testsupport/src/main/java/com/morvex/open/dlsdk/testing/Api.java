// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.testing;

/**
 * Has the API's class load the library and the engine before the test library binds to them: the test
 * library then binds the engine the API's loader chose, by its name (the surrogate in the engine's place,
 * where it took one), rather than whichever file of that name the system finds first.
 */
final class Api {
    private Api() {}

    static void load() {
        try {
            Class.forName("com.morvex.open.dlsdk.TrovDownloadAPI", true, Api.class.getClassLoader());
        } catch (ClassNotFoundException e) {
            // No API class beside the test support (a test of the library alone): the system's lookup serves.
        }
    }
}
