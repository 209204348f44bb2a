// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).

/** An application module that uses the API, as a user's would; its package open to a host that starts it. */
module com.morvex.open.dlsdk.moduleapp {
    requires com.morvex.open.dlsdk;

    exports com.morvex.open.dlsdk.moduleapp;
}
