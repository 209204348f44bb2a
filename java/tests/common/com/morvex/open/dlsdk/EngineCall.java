// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import com.morvex.open.dlsdk.testing.FakeEngine.Fn;

/**
 * One row of a table of calls: the name JUnit shows for it, the engine function the call reaches, and
 * the call, of the shape its table needs. A table with a column of its own extends it by that column.
 */
class EngineCall<C> {
    final String name;
    final Fn fn;
    final C call;

    EngineCall(String name, Fn fn, C call) {
        this.name = name;
        this.fn = fn;
        this.call = call;
    }

    @Override
    public String toString() {
        return name;
    }
}
