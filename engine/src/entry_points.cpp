// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The seventeen exported engine functions. Each one answers from the calling thread's script when
// that thread is in scripted mode, and from the simulated engine otherwise. No exception leaves them.
#include "pelorn/trov_dl.h"
#include "pelorn_fake/test_face.h"
#include "scripted.h"
#include "simulation.h"

namespace {

namespace scripted = pelorn_standin::scripted;
namespace sim = pelorn_standin::sim;

template <typename Scripted, typename Simulated>
int32_t dispatch(Scripted&& on_script, Simulated&& on_sim) noexcept {
    try {
        if (scripted::ThreadScript* s = scripted::current()) return on_script(*s);
        return on_sim();
    } catch (...) {
        return sim::out_of_memory_code();
    }
}

}  // namespace

extern "C" {

TROV_DL_API int32_t TROV_DL_CALL trov_dl_init(const trov_dl_init_param* param) {
    return dispatch([&](scripted::ThreadScript& s) { return scripted::init(s, param); },
                    [&] { return sim::init(param); });
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_uninit(void) {
    return dispatch([&](scripted::ThreadScript& s) { return scripted::uninit(s); },
                    [&] { return sim::uninit(); });
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_login(const char* text, char* buffer) {
    return dispatch([&](scripted::ThreadScript& s) { return scripted::login(s, text, buffer); },
                    [&] { return sim::login(text, buffer); });
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_version(char* buffer, int32_t* length) {
    return dispatch([&](scripted::ThreadScript& s) { return scripted::version(s, buffer, length); },
                    [&] { return sim::version(buffer, length); });
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_create_p2sp_task(const trov_dl_p2sp_task_param* param,
                                                          int64_t* task_id) {
    return dispatch([&](scripted::ThreadScript& s) { return scripted::create_p2sp_task(s, param, task_id); },
                    [&] { return sim::create_p2sp_task(param, task_id); });
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_start_task(int64_t task_id) {
    return dispatch([&](scripted::ThreadScript& s) { return scripted::start_task(s, task_id); },
                    [&] { return sim::start_task(task_id); });
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_stop_task(int64_t task_id) {
    return dispatch([&](scripted::ThreadScript& s) { return scripted::stop_task(s, task_id); },
                    [&] { return sim::stop_task(task_id); });
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_delete_task(int64_t task_id, int32_t flag) {
    return dispatch([&](scripted::ThreadScript& s) { return scripted::delete_task(s, task_id, flag); },
                    [&] { return sim::delete_task(task_id, flag); });
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_get_task_state(int64_t task_id, trov_dl_task_state* state) {
    return dispatch([&](scripted::ThreadScript& s) { return scripted::get_task_state(s, task_id, state); },
                    [&] { return sim::get_task_state(task_id, state); });
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_get_unfinished_tasks(int64_t* ids, int32_t* count) {
    return dispatch([&](scripted::ThreadScript& s) { return scripted::get_unfinished_tasks(s, ids, count); },
                    [&] { return sim::get_unfinished_tasks(ids, count); });
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_get_finished_tasks(int64_t* ids, int32_t* count) {
    return dispatch([&](scripted::ThreadScript& s) { return scripted::get_finished_tasks(s, ids, count); },
                    [&] { return sim::get_finished_tasks(ids, count); });
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_get_task_info(int64_t task_id, const char* key, void* area,
                                                       uint32_t* length) {
    return dispatch(
        [&](scripted::ThreadScript& s) { return scripted::get_task_info(s, task_id, key, area, length); },
        [&] { return sim::get_task_info(task_id, key, area, length); });
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_concurrent_task_count(int32_t count) {
    return dispatch(
        [&](scripted::ThreadScript& s) {
            return scripted::set_value(s, TROV_FAKE_SET_CONCURRENT_TASK_COUNT, count);
        },
        [&] { return sim::set_concurrent_task_count(count); });
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_download_speed_limit(int32_t limit) {
    return dispatch(
        [&](scripted::ThreadScript& s) {
            return scripted::set_value(s, TROV_FAKE_SET_DOWNLOAD_SPEED_LIMIT, limit);
        },
        [&] { return sim::set_download_speed_limit(limit); });
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_upload_speed_limit(int32_t limit) {
    return dispatch(
        [&](scripted::ThreadScript& s) {
            return scripted::set_value(s, TROV_FAKE_SET_UPLOAD_SPEED_LIMIT, limit);
        },
        [&] { return sim::set_upload_speed_limit(limit); });
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_upload_switch(int32_t value) {
    return dispatch(
        [&](scripted::ThreadScript& s) { return scripted::set_value(s, TROV_FAKE_SET_UPLOAD_SWITCH, value); },
        [&] { return sim::set_upload_switch(value); });
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_dynamic_link_acceleration(int32_t enabled) {
    return dispatch(
        [&](scripted::ThreadScript& s) {
            return scripted::set_value(s, TROV_FAKE_SET_DYNAMIC_LINK_ACCELERATION, enabled);
        },
        [&] { return sim::set_dynamic_link_acceleration(enabled); });
}

}  // extern "C"
