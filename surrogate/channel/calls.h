// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Each forwarded function, described once for both sides. S is the client's Pack (client/pack.h),
// which writes the arguments into the request and, after the round trip, the outputs into the
// caller's memory; or the host's Unpack (host/unpack.h), which reads them into memory of its own,
// points the arguments there, calls the engine and writes the outputs back. So an argument goes out
// as the caller holds it and an output comes back as the engine left it, byte for byte: an in/out
// area is sent whole and returned whole (a list's elements that the engine did not touch come back
// as they were).
//
// The host's engine table E has a member per function, named as the function without its prefix.
#ifndef JNI_PELORN_SURROGATE_CHANNEL_CALLS_H
#define JNI_PELORN_SURROGATE_CHANNEL_CALLS_H

#include <stddef.h>
#include <stdint.h>

#include "channel/wire.h"
#include "pelorn/trov_dl.h"

namespace surrogate {
namespace calls {

// Bytes of an area whose size the caller gives in a count or length it passes by address.
inline size_t bytes_of(const int32_t* count, size_t unit) {
    return count != nullptr && *count > 0 ? static_cast<size_t>(*count) * unit : 0;
}
inline size_t bytes_of(const uint32_t* length) { return length != nullptr ? *length : 0; }

constexpr size_t kLoginBuffer = 4096;

template <class S>
int64_t init(S& s, const trov_dl_init_param* param) {
    s.begin(kInit);
    trov_dl_init_param copy{};
    if (s.record(param, copy)) {
        s.str(copy.app_id);
        s.str(copy.app_version);
        s.str(copy.cfg_path);
        s.number(copy.save_tasks);
    }
    return s.call([&](const auto& e) { return e.init(param); });
}

template <class S>
int64_t uninit(S& s) {
    s.begin(kUninit);
    return s.call([&](const auto& e) { return e.uninit(); });
}

template <class S>
int64_t login(S& s, const char* text, char* buffer) {
    s.begin(kLogin);
    s.str(text);
    s.inout(buffer, kLoginBuffer);
    return s.call([&](const auto& e) { return e.login(text, buffer); });
}

template <class S>
int64_t version(S& s, char* buffer, int32_t* length) {
    s.begin(kVersion);
    s.inout(length, sizeof *length);
    s.inout(buffer, bytes_of(length, 1));
    return s.call([&](const auto& e) { return e.version(buffer, length); });
}

template <class S>
int64_t create_p2sp_task(S& s, const trov_dl_p2sp_task_param* param, int64_t* task_id) {
    s.begin(kCreateP2spTask);
    trov_dl_p2sp_task_param copy{};
    if (s.record(param, copy)) {
        s.str(copy.save_path);
        s.str(copy.save_name);
        s.str(copy.url);
    }
    s.inout(task_id, sizeof *task_id);
    return s.call([&](const auto& e) { return e.create_p2sp_task(param, task_id); });
}

template <class S>
int64_t start_task(S& s, int64_t task_id) {
    s.begin(kStartTask);
    s.number(task_id);
    return s.call([&](const auto& e) { return e.start_task(task_id); });
}

template <class S>
int64_t stop_task(S& s, int64_t task_id) {
    s.begin(kStopTask);
    s.number(task_id);
    return s.call([&](const auto& e) { return e.stop_task(task_id); });
}

template <class S>
int64_t delete_task(S& s, int64_t task_id, int32_t flag) {
    s.begin(kDeleteTask);
    s.number(task_id);
    s.number(flag);
    return s.call([&](const auto& e) { return e.delete_task(task_id, flag); });
}

template <class S>
int64_t get_task_state(S& s, int64_t task_id, trov_dl_task_state* state) {
    s.begin(kGetTaskState);
    s.number(task_id);
    s.inout(state, sizeof *state);
    return s.call([&](const auto& e) { return e.get_task_state(task_id, state); });
}

template <class S>
int64_t get_unfinished_tasks(S& s, int64_t* ids, int32_t* count) {
    s.begin(kGetUnfinishedTasks);
    s.inout(count, sizeof *count);
    s.inout(ids, bytes_of(count, sizeof *ids));
    return s.call([&](const auto& e) { return e.get_unfinished_tasks(ids, count); });
}

template <class S>
int64_t get_finished_tasks(S& s, int64_t* ids, int32_t* count) {
    s.begin(kGetFinishedTasks);
    s.inout(count, sizeof *count);
    s.inout(ids, bytes_of(count, sizeof *ids));
    return s.call([&](const auto& e) { return e.get_finished_tasks(ids, count); });
}

template <class S>
int64_t get_task_info(S& s, int64_t task_id, const char* key, void* area, uint32_t* length) {
    s.begin(kGetTaskInfo);
    s.number(task_id);
    s.str(key);
    s.inout(length, sizeof *length);
    s.inout(area, bytes_of(length));
    return s.call([&](const auto& e) { return e.get_task_info(task_id, key, area, length); });
}

#define JNI_PELORN_SURROGATE_SETTER(name, id)                        \
    template <class S>                                               \
    int64_t name(S& s, int32_t value) {                              \
        s.begin(id);                                                 \
        s.number(value);                                             \
        return s.call([&](const auto& e) { return e.name(value); }); \
    }
JNI_PELORN_SURROGATE_SETTER(set_concurrent_task_count, kSetConcurrentTaskCount)
JNI_PELORN_SURROGATE_SETTER(set_download_speed_limit, kSetDownloadSpeedLimit)
JNI_PELORN_SURROGATE_SETTER(set_upload_speed_limit, kSetUploadSpeedLimit)
JNI_PELORN_SURROGATE_SETTER(set_upload_switch, kSetUploadSwitch)
JNI_PELORN_SURROGATE_SETTER(set_dynamic_link_acceleration, kSetDynamicLinkAcceleration)
#undef JNI_PELORN_SURROGATE_SETTER

// An empty round trip: the channel's own cost.
template <class S>
int64_t echo(S& s) {
    s.begin(kEcho);
    return s.call([&](const auto&) { return 0; });
}

}  // namespace calls
}  // namespace surrogate

#endif
