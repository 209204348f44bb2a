// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The engine's functions and test face taken from a library loaded by path, and surrogate folders
// laid out for one test: the surrogate, its host and an engine.path, copied into a folder of its own
// so that each test has a surrogate of its own (its own host, its own start failures).
#ifndef JNI_PELORN_SURROGATE_TESTS_CHAIN_FIXTURE_H
#define JNI_PELORN_SURROGATE_TESTS_CHAIN_FIXTURE_H

#include <stdint.h>

#include <string>

#include "pelorn/trov_dl.h"
#include "pelorn_fake/test_face.h"

struct Api {
    int32_t (*init)(const trov_dl_init_param*);
    int32_t (*uninit)(void);
    int32_t (*login)(const char*, char*);
    int32_t (*version)(char*, int32_t*);
    int32_t (*create_p2sp_task)(const trov_dl_p2sp_task_param*, int64_t*);
    int32_t (*start_task)(int64_t);
    int32_t (*stop_task)(int64_t);
    int32_t (*delete_task)(int64_t, int32_t);
    int32_t (*get_task_state)(int64_t, trov_dl_task_state*);
    int32_t (*get_unfinished_tasks)(int64_t*, int32_t*);
    int32_t (*get_finished_tasks)(int64_t*, int32_t*);
    int32_t (*get_task_info)(int64_t, const char*, void*, uint32_t*);
    int32_t (*set_concurrent_task_count)(int32_t);
    int32_t (*set_download_speed_limit)(int32_t);
    int32_t (*set_upload_speed_limit)(int32_t);
    int32_t (*set_upload_switch)(int32_t);
    int32_t (*set_dynamic_link_acceleration)(int32_t);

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

    int64_t (*host_id)(void);  // surrogates only
};

// Loads the library at `path` (RTLD_LOCAL: the stand-in engine and the surrogates share their names)
// and takes its functions; fails the test when one is missing.
Api load_api(const std::string& path);

// The two chains under test.
struct Chain {
    const char* name;
    const char* surrogate_dir;  // the build's folder of the surrogate and its host
    const char* engine;         // the stand-in engine its host loads
    const char* blocking;       // the concurrency tests' engine of the host's bitness
};
extern const Chain kChains[2];

// A fresh folder <tmp>/<n>/jni_pelorn-surrogate with copies of the chain's surrogate and host and an
// engine.path naming `engine`. Returns the surrogate's path.
std::string lay_out_surrogate(const Chain& chain, const std::string& engine);

#endif
