// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.contract;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.client.Engine;
import com.morvex.open.dlsdk.testing.FakeEngine;
import com.morvex.open.dlsdk.testkit.Call;
import java.time.Duration;

/**
 * The native library over the stand-in engine: its simulation's clock moved by hand, the poller on its
 * own thread; a code scripted through the engine's test face, whose script answers the calling thread's
 * calls alone.
 */
final class NativeEngine implements EngineUnderTest {
    @Override
    public Duration pollInterval() {
        return Duration.ofMillis(5);
    }

    @Override
    public void reset() {}

    @Override
    public Engine open(InitParam init, Duration pollInterval) {
        FakeEngine.simManualClock(true);
        return Engine.open(init, pollInterval);
    }

    @Override
    public void closed() {
        FakeEngine.simManualClock(false);
    }

    @Override
    public void advance(long ms) {
        FakeEngine.simAdvanceMillis(ms);
    }

    @Override
    public void settle() {
        ContractFixture.pause(1);
    }

    @Override
    public void withCode(Call method, int code, Runnable call) {
        String fn = method == Call.GET_UNFINISHED_TASK || method == Call.GET_FINISHED_TASK ? method.name() + "S"
                : method.name();
        FakeEngine.begin();
        try {
            FakeEngine.setResult(FakeEngine.Fn.valueOf(fn), code);
            call.run();
        } finally {
            FakeEngine.end();
        }
    }
}
