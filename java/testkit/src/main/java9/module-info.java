// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).

/**
 * The test kit of jni_pelorn: an engine in memory that the layer ({@code com.morvex.open.dlsdk.client})
 * runs over with no native library, on a clock the test moves, with scripted codes, failures and a log of
 * the calls. For tests only.
 */
module com.morvex.open.dlsdk.testkit {
    requires transitive com.morvex.open.dlsdk;

    exports com.morvex.open.dlsdk.testkit;
}
