// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

/** One call of one method by one contender, with everything it needs bound in. */
public interface Op {
    /** Makes the call once; returns its result code. */
    int call();
}
