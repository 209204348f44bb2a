// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import com.morvex.open.dlsdk.testing.FakeEngine;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;

/** Every test runs against a freshly scripted engine on its own thread, and leaves it afterwards. */
abstract class ScriptedEngineFixture {
    @BeforeEach
    void scriptEngine() {
        FakeEngine.begin();
    }

    @AfterEach
    void leaveEngine() {
        FakeEngine.end();
    }
}
