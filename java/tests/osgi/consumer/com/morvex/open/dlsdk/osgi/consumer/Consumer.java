// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.osgi.consumer;

import com.morvex.open.dlsdk.session.EngineSession;
import java.util.function.Function;

/**
 * The consumer bundle's one class: a bundle that imports the API package, as a user's would, and runs an
 * EngineSession through the TrovDownloadAPI its wiring gives it. The host loads it from the bundle and
 * applies it to the name of the session; it answers with the session's text.
 */
public final class Consumer implements Function<String, String> {
    @Override
    public String apply(String app) {
        return EngineSession.run(app);
    }
}
