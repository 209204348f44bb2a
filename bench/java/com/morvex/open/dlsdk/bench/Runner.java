// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

/** Runs an {@link Op} n times; see {@link Loop}. */
public interface Runner {
    /** Returns the sum of the results, which the caller consumes so that no call can be dropped. */
    int run(Op op, int n);
}
