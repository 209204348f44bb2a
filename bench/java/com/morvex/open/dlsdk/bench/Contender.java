// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

/** One way for Java to call the engine. */
public interface Contender {
    /** Short name, as printed. */
    String name();

    /** A new op that makes one call of the row's method with the fixture's objects. */
    Op op(Row row, Fixture f);

    /** Whether it has an op for the row. */
    default boolean covers(Row row) {
        return true;
    }

    /** Whether it leaves its answers in the fixture's objects as ours does (checked before measuring). */
    default boolean answersLikeOurs() {
        return true;
    }
}
