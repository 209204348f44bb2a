// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.contract;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.client.Engine;
import com.morvex.open.dlsdk.testkit.Call;
import java.time.Duration;

/**
 * The engine the contract's cases run over, chosen by the system property {@code jni_pelorn.contract.engine}:
 * {@code native}, the native library with the stand-in engine, its clock moved by hand while the poller runs
 * on a thread of its own; or {@code testkit}, the test kit's engine in memory, whose clock runs the rounds.
 */
interface EngineUnderTest {
    /**
     * The poll interval of the cases' handles: on the engine's clock over the test kit, where each round
     * runs in its turn however far the clock moves; in real time over the native library, whose poller
     * thread makes its rounds while a case moves the clock in steps.
     */
    Duration pollInterval();

    /** A fresh engine for the next case. */
    void reset();

    /** Opens a handle over the engine with the given poll interval. */
    Engine open(InitParam init, Duration pollInterval);

    /** After the handle of a case closed. */
    void closed();

    /** Moves the engine's clock. */
    void advance(long ms);

    /** Lets a poller of its own make its rounds after the clock moved: a real pause, or nothing. */
    void settle();

    /** Runs {@code call}, whose one engine call of {@code method} returns {@code code}. */
    void withCode(Call method, int code, Runnable call);

    static EngineUnderTest chosen() {
        String name = System.getProperty("jni_pelorn.contract.engine", "");
        String type;
        switch (name) {
            case "native": type = "NativeEngine"; break;
            case "testkit": type = "InMemoryEngineUnderTest"; break;
            default: throw new IllegalStateException("jni_pelorn.contract.engine is native or testkit, not \"" + name + "\"");
        }
        try {
            // By name: the test kit's run has no class of the native side on its class path.
            return (EngineUnderTest) Class.forName(EngineUnderTest.class.getPackage().getName() + "." + type)
                    .getDeclaredConstructor().newInstance();
        } catch (ReflectiveOperationException e) {
            throw new IllegalStateException(e);
        }
    }
}
