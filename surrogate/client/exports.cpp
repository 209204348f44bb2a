// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The engine's seventeen functions, each forwarded to the host. Only trov_dl_init may start a new
// host once one has ended.
#include "channel/calls.h"
#include "client/session.h"
#include "pelorn/trov_dl.h"

namespace {

// Gives the engine's C functions to callers in this process and has each one carried out by the
// host. An export wraps its arguments in a lambda that applies the matching description from calls
// to a Pack, and forward() takes that lambda along with a flag saying whether a new host may be
// started. The lambdas capture by reference, so they are good only until the export returns. No
// state is kept here.
template <class Describe>
int32_t engine_call(Describe&& describe) {
    // The result comes back as an int64_t and is narrowed to the engine's int32_t; a small
    // negative code such as -1 keeps its value.
    return static_cast<int32_t>(surrogate::forward(false, describe));
}

}  // namespace

using namespace surrogate;

extern "C" {

// Calls forward() directly because engine_call() always passes false for the flag.
TROV_DL_API int32_t TROV_DL_CALL trov_dl_init(const trov_dl_init_param* param) {
    return static_cast<int32_t>(forward(true, [&](Pack& s) { return calls::init(s, param); }));
}
// Goes through engine_call(), so shutting down after the host has ended does not bring up a new
// one.
TROV_DL_API int32_t TROV_DL_CALL trov_dl_uninit(void) {
    return engine_call([&](Pack& s) { return calls::uninit(s); });
}
// Both pointers are addresses in this process and mean nothing in the host, so the description has
// to carry what they point to.
TROV_DL_API int32_t TROV_DL_CALL trov_dl_login(const char* text, char* buffer) {
    return engine_call([&](Pack& s) { return calls::login(s, text, buffer); });
}
TROV_DL_API int32_t TROV_DL_CALL trov_dl_version(char* buffer, int32_t* length) {
    return engine_call([&](Pack& s) { return calls::version(s, buffer, length); });
}
TROV_DL_API int32_t TROV_DL_CALL trov_dl_create_p2sp_task(const trov_dl_p2sp_task_param* param,
                                                          int64_t* task_id) {
    return engine_call([&](Pack& s) { return calls::create_p2sp_task(s, param, task_id); });
}
TROV_DL_API int32_t TROV_DL_CALL trov_dl_start_task(int64_t task_id) {
    return engine_call([&](Pack& s) { return calls::start_task(s, task_id); });
}
TROV_DL_API int32_t TROV_DL_CALL trov_dl_stop_task(int64_t task_id) {
    return engine_call([&](Pack& s) { return calls::stop_task(s, task_id); });
}
TROV_DL_API int32_t TROV_DL_CALL trov_dl_delete_task(int64_t task_id, int32_t flag) {
    return engine_call([&](Pack& s) { return calls::delete_task(s, task_id, flag); });
}
TROV_DL_API int32_t TROV_DL_CALL trov_dl_get_task_state(int64_t task_id, trov_dl_task_state* state) {
    return engine_call([&](Pack& s) { return calls::get_task_state(s, task_id, state); });
}
TROV_DL_API int32_t TROV_DL_CALL trov_dl_get_unfinished_tasks(int64_t* ids, int32_t* count) {
    return engine_call([&](Pack& s) { return calls::get_unfinished_tasks(s, ids, count); });
}
TROV_DL_API int32_t TROV_DL_CALL trov_dl_get_finished_tasks(int64_t* ids, int32_t* count) {
    return engine_call([&](Pack& s) { return calls::get_finished_tasks(s, ids, count); });
}
// area has no type to give its size, so length goes into the description along with it.
TROV_DL_API int32_t TROV_DL_CALL trov_dl_get_task_info(int64_t task_id, const char* key, void* area,
                                                       uint32_t* length) {
    return engine_call([&](Pack& s) { return calls::get_task_info(s, task_id, key, area, length); });
}
// No range is checked in this setter or in those below; the value goes into the description as the
// caller gave it.
TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_concurrent_task_count(int32_t count) {
    return engine_call([&](Pack& s) { return calls::set_concurrent_task_count(s, count); });
}
TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_download_speed_limit(int32_t limit) {
    return engine_call([&](Pack& s) { return calls::set_download_speed_limit(s, limit); });
}
TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_upload_speed_limit(int32_t limit) {
    return engine_call([&](Pack& s) { return calls::set_upload_speed_limit(s, limit); });
}
TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_upload_switch(int32_t value) {
    return engine_call([&](Pack& s) { return calls::set_upload_switch(s, value); });
}
TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_dynamic_link_acceleration(int32_t enabled) {
    return engine_call([&](Pack& s) { return calls::set_dynamic_link_acceleration(s, enabled); });
}

}  // extern "C"
