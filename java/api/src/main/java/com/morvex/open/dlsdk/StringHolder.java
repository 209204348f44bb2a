// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

/** Receives one text from a native call; the native side only writes {@link #value}. */
public class StringHolder {
    /** The text, or whatever the caller put here when the call did not write it. */
    public String value;

    /** Creates a holder holding null. */
    public StringHolder() {}

    /**
     * Creates a holder with an initial value.
     *
     * @param value initial value
     */
    public StringHolder(String value) {
        this.value = value;
    }
}
