// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The engine as the host calls it: its seventeen functions, and the stand-in engine's test face where
// the engine has one (else functions that do nothing, so that a forwarded test-face call is harmless).
#ifndef JNI_PELORN_SURROGATE_HOST_ENGINE_H
#define JNI_PELORN_SURROGATE_HOST_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#include "pelorn/trov_dl.h"
#include "pelorn_fake/test_face.h"

namespace surrogate {

struct Engine {
    int32_t(TROV_DL_CALL* init)(const trov_dl_init_param*);
    int32_t(TROV_DL_CALL* uninit)(void);
    int32_t(TROV_DL_CALL* login)(const char*, char*);
    int32_t(TROV_DL_CALL* version)(char*, int32_t*);
    int32_t(TROV_DL_CALL* create_p2sp_task)(const trov_dl_p2sp_task_param*, int64_t*);
    int32_t(TROV_DL_CALL* start_task)(int64_t);
    int32_t(TROV_DL_CALL* stop_task)(int64_t);
    int32_t(TROV_DL_CALL* delete_task)(int64_t, int32_t);
    int32_t(TROV_DL_CALL* get_task_state)(int64_t, trov_dl_task_state*);
    int32_t(TROV_DL_CALL* get_unfinished_tasks)(int64_t*, int32_t*);
    int32_t(TROV_DL_CALL* get_finished_tasks)(int64_t*, int32_t*);
    int32_t(TROV_DL_CALL* get_task_info)(int64_t, const char*, void*, uint32_t*);
    int32_t(TROV_DL_CALL* set_concurrent_task_count)(int32_t);
    int32_t(TROV_DL_CALL* set_download_speed_limit)(int32_t);
    int32_t(TROV_DL_CALL* set_upload_speed_limit)(int32_t);
    int32_t(TROV_DL_CALL* set_upload_switch)(int32_t);
    int32_t(TROV_DL_CALL* set_dynamic_link_acceleration)(int32_t);

    void (*fake_begin)(void);
    void (*fake_end)(void);
    void (*fake_set_result)(trov_fake_fn, int32_t);
    void (*fake_set_output_bytes)(trov_fake_fn, const void*, size_t);
    void (*fake_set_output_length)(trov_fake_fn, int64_t);
    void (*fake_set_output_task_id)(int64_t);
    void (*fake_set_output_state)(const trov_dl_task_state*);
    void (*fake_set_output_traffic)(const trov_dl_traffic_info*);
    void (*fake_set_output_ids)(trov_fake_fn, const int64_t*, size_t);
    int32_t (*fake_call_count)(trov_fake_fn);
    int64_t (*fake_last_string)(trov_fake_fn, int, char*, size_t);
    int64_t (*fake_last_task_id)(trov_fake_fn);
    int64_t (*fake_last_int)(trov_fake_fn);
    int32_t (*fake_last_buffer_null)(trov_fake_fn);
    int32_t (*fake_last_area_zeroed)(trov_fake_fn);
    void (*fake_sim_manual_clock)(int32_t);
    void (*fake_sim_advance_ms)(uint64_t);
};

// Looks a function of the loaded engine up by name: null when it has none (platform).
using EngineLookup = void* (*)(void* library, const char* name);

// Fills `engine` from the library: false when one of the seventeen is missing.
bool bind_engine(void* library, EngineLookup lookup, Engine& engine);

}  // namespace surrogate

#endif
