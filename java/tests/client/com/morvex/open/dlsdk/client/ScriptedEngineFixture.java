// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.testing.FakeEngine;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;

/**
 * Every test runs on its own thread against a freshly scripted engine, opened through the layer (the
 * scripted init answers 0), and closes it and leaves the script afterwards. Nothing here is watched: the
 * poller's thread would reach the simulated engine, not the script.
 */
abstract class ScriptedEngineFixture {
    Engine engine;

    @BeforeEach
    void openScriptedEngine() {
        FakeEngine.begin();
        engine = Engine.open(new InitParam("com.example.test", "1.0", "/nonexistent/pelorn.cfg", 0));
    }

    @AfterEach
    void closeScriptedEngine() {
        try {
            FakeEngine.setResult(FakeEngine.Fn.UNINIT, 0);
            engine.close();
        } finally {
            FakeEngine.end();
        }
    }
}
