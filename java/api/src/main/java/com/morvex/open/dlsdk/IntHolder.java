// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

/** Receives one int from a native call; the native side only writes {@link #value}. */
public class IntHolder {
    /** The number, or whatever the caller put here when the call did not write it. */
    public int value;

    /** Creates a holder holding 0. */
    public IntHolder() {}

    /**
     * Creates a holder with an initial value.
     *
     * @param value initial value
     */
    public IntHolder(int value) {
        this.value = value;
    }
}
