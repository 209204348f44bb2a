// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).

/** An application module that uses the API, as a user's would. */
module com.morvex.open.dlsdk.moduleapp {
    requires com.morvex.open.dlsdk;
}
