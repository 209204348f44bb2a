// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

/**
 * The timed loop. The harness loads a copy of this class per figure, each in a class loader of its
 * own, so every copy's call site sees a single {@link Op} class: the JIT inlines that one call into
 * the loop, as it would in a user's own loop, and no figure pays for a megamorphic dispatch.
 */
public final class Loop implements Runner {
    @Override
    public int run(Op op, int n) {
        int acc = 0;
        for (int i = 0; i < n; i++) {
            acc += op.call();
        }
        return acc;
    }
}
