// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#include "host/engine.h"

namespace surrogate {
namespace {

// The test face of an engine that has none.
void no_begin() {}
// The setters drop their arguments, so a test's settings have no effect on such an engine.
void no_set_result(trov_fake_fn, int32_t) {}
void no_set_output_bytes(trov_fake_fn, const void*, size_t) {}
void no_set_output_length(trov_fake_fn, int64_t) {}
void no_set_output_task_id(int64_t) {}
void no_set_output_state(const trov_dl_task_state*) {}
void no_set_output_traffic(const trov_dl_traffic_info*) {}
void no_set_output_ids(trov_fake_fn, const int64_t*, size_t) {}
int32_t no_call_count(trov_fake_fn) { return 0; }
// The buffer is left unwritten; the negative return is all the caller gets.
int64_t no_last_string(trov_fake_fn, int, char*, size_t) { return -2; }
int64_t no_last_number(trov_fake_fn) { return 0; }
int32_t no_last_flag(trov_fake_fn) { return 0; }
void no_manual_clock(int32_t) {}
void no_advance(uint64_t) {}

// F is deduced from the field passed as slot, so the cast gives the looked-up address that field's
// own function type. Nothing compares it with the library's real signature: each name must be
// paired with the field declared for it.
template <class F>
bool bind(void* library, EngineLookup lookup, const char* name, F& slot) {
    void* p = lookup(library, name);
    // A missing name leaves slot as it was, so the caller must either give up or fill it.
    if (p == nullptr) return false;
    slot = reinterpret_cast<F>(p);
    return true;
}

template <class F>
void bind_or(void* library, EngineLookup lookup, const char* name, F& slot, F fallback) {
    if (!bind(library, lookup, name, slot)) slot = fallback;
}

}  // namespace

// Fills e from the library, and succeeds only if each trov_dl_ name is found. The && chain stops
// at the first missing one: without trov_dl_login, init and uninit are already set, while login
// and the fields after it keep their old values. After false, e is therefore only partly filled
// and must not be called through.
bool bind_engine(void* library, EngineLookup lookup, Engine& e) {
    bool all =
        bind(library, lookup, "trov_dl_init", e.init) && bind(library, lookup, "trov_dl_uninit", e.uninit) &&
        bind(library, lookup, "trov_dl_login", e.login) &&
        bind(library, lookup, "trov_dl_version", e.version) &&
        bind(library, lookup, "trov_dl_create_p2sp_task", e.create_p2sp_task) &&
        bind(library, lookup, "trov_dl_start_task", e.start_task) &&
        bind(library, lookup, "trov_dl_stop_task", e.stop_task) &&
        bind(library, lookup, "trov_dl_delete_task", e.delete_task) &&
        bind(library, lookup, "trov_dl_get_task_state", e.get_task_state) &&
        bind(library, lookup, "trov_dl_get_unfinished_tasks", e.get_unfinished_tasks) &&
        bind(library, lookup, "trov_dl_get_finished_tasks", e.get_finished_tasks) &&
        bind(library, lookup, "trov_dl_get_task_info", e.get_task_info) &&
        bind(library, lookup, "trov_dl_set_concurrent_task_count", e.set_concurrent_task_count) &&
        bind(library, lookup, "trov_dl_set_download_speed_limit", e.set_download_speed_limit) &&
        bind(library, lookup, "trov_dl_set_upload_speed_limit", e.set_upload_speed_limit) &&
        bind(library, lookup, "trov_dl_set_upload_switch", e.set_upload_switch) &&
        bind(library, lookup, "trov_dl_set_dynamic_link_acceleration", e.set_dynamic_link_acceleration);
    if (!all) return false;

    bind_or(library, lookup, "trov_fake_begin", e.fake_begin, &no_begin);
    bind_or(library, lookup, "trov_fake_end", e.fake_end, &no_begin);
    bind_or(library, lookup, "trov_fake_set_result", e.fake_set_result, &no_set_result);
    bind_or(library, lookup, "trov_fake_set_output_bytes", e.fake_set_output_bytes, &no_set_output_bytes);
    bind_or(library, lookup, "trov_fake_set_output_length", e.fake_set_output_length, &no_set_output_length);
    bind_or(library, lookup, "trov_fake_set_output_task_id", e.fake_set_output_task_id,
            &no_set_output_task_id);
    bind_or(library, lookup, "trov_fake_set_output_state", e.fake_set_output_state, &no_set_output_state);
    bind_or(library, lookup, "trov_fake_set_output_traffic", e.fake_set_output_traffic,
            &no_set_output_traffic);
    bind_or(library, lookup, "trov_fake_set_output_ids", e.fake_set_output_ids, &no_set_output_ids);
    bind_or(library, lookup, "trov_fake_call_count", e.fake_call_count, &no_call_count);
    bind_or(library, lookup, "trov_fake_last_string", e.fake_last_string, &no_last_string);
    bind_or(library, lookup, "trov_fake_last_task_id", e.fake_last_task_id, &no_last_number);
    bind_or(library, lookup, "trov_fake_last_int", e.fake_last_int, &no_last_number);
    bind_or(library, lookup, "trov_fake_last_buffer_null", e.fake_last_buffer_null, &no_last_flag);
    bind_or(library, lookup, "trov_fake_last_area_zeroed", e.fake_last_area_zeroed, &no_last_flag);
    bind_or(library, lookup, "trov_fake_sim_manual_clock", e.fake_sim_manual_clock, &no_manual_clock);
    bind_or(library, lookup, "trov_fake_sim_advance_ms", e.fake_sim_advance_ms, &no_advance);
    return true;
}

}  // namespace surrogate
