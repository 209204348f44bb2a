// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Result codes of the bridge's own. Every other non-zero result is the engine's, passed on unchanged.
#ifndef JNI_PELORN_RESULT_CODES_H
#define JNI_PELORN_RESULT_CODES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    DL_OK = 0,
    // A required Java reference argument is null, or the JVM failed to hand out what the call needs
    // (then a JVM exception is pending and the Java caller sees that instead of this code), or
    // getTaskInfo ran out of native memory while it made its text (nothing pending, holder untouched).
    DL_ERR_INVALID_ARGUMENT = 9112,
    // getTaskInfo was given a key that is none of "url", "save_path", "save_name", "traffic".
    DL_ERR_UNSUPPORTED_INFO_KEY = 9505,
};

#ifdef __cplusplus
}
#endif

#endif
