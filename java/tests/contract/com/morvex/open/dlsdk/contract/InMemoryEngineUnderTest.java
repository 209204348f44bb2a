// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.contract;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.client.Engine;
import com.morvex.open.dlsdk.testkit.Call;
import com.morvex.open.dlsdk.testkit.InMemoryEngine;
import java.time.Duration;

/** The test kit's engine in memory, a new one for each case; its clock runs the poller's rounds. */
final class InMemoryEngineUnderTest implements EngineUnderTest {
    private InMemoryEngine engine = new InMemoryEngine();

    @Override
    public Duration pollInterval() {
        return Duration.ofMillis(50);
    }

    @Override
    public void reset() {
        engine = new InMemoryEngine();
    }

    @Override
    public Engine open(InitParam init, Duration pollInterval) {
        return engine.open(init, pollInterval);
    }

    @Override
    public void closed() {}

    @Override
    public void advance(long ms) {
        engine.advance(Duration.ofMillis(ms));
    }

    @Override
    public void settle() {}

    @Override
    public void withCode(Call method, int code, Runnable call) {
        engine.failNext(method, code);
        try {
            call.run();
        } finally {
            engine.clearFailures();
        }
    }
}
