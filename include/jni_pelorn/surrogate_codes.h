// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Result codes of the surrogate (surrogate/): the engine library that forwards each call to a host
// process of the engine's bitness. None of them is the engine's, nor the bridge's own.
#ifndef JNI_PELORN_SURROGATE_CODES_H
#define JNI_PELORN_SURROGATE_CODES_H

#ifdef __cplusplus
extern "C" {
#endif

enum {
    // The host could not be started: its program is missing, its SHA-256 digest is not the one the
    // surrogate was built with, or the system refused to start it.
    DL_ERR_SURROGATE_HOST_UNAVAILABLE = 9601,
    // The host ended or its channel broke (killed, crashed). Every call returns this, within a second,
    // until trov_dl_init starts a new host.
    DL_ERR_SURROGATE_HOST_ENDED = 9602,
    // The host started but could not load the engine: no such file, not a library of the host's
    // platform and bitness, a missing dependency, or one of the engine's functions missing.
    DL_ERR_SURROGATE_ENGINE_UNLOADABLE = 9603,
};

#ifdef __cplusplus
}
#endif

#endif
