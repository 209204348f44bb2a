// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.natives;

/**
 * The service each natives jar provides as a module, so that a module layer holding the API also
 * resolves the natives modules it is given: a runtime image launched with {@code -m app/...} resolves
 * only the modules its application requires, and with them every module providing a service that one
 * of them uses. Nothing calls it; its package is exported to the natives modules alone.
 */
public interface NativesModule {}
