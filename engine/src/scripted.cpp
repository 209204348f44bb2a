// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#include "scripted.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace pelorn_standin::scripted {
namespace {

thread_local std::unique_ptr<ThreadScript> t_script;

constexpr size_t kLoginBufferSize = 4096;

bool all_zero(const void* area, size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(area);
    return std::all_of(bytes, bytes + n, [](unsigned char b) { return b == 0; });
}

size_t non_negative(int64_t n) { return n > 0 ? static_cast<size_t>(n) : 0; }

// Starts the record of a new call of fn, keeping only the call count.
FnRecord& new_call(ThreadScript& s, trov_fake_fn fn) {
    FnRecord& r = s.records[fn];
    const int32_t calls = r.calls + 1;
    r = FnRecord{};
    r.calls = calls;
    return r;
}

void record_string(FnRecord& r, const char* text) {
    if (text != nullptr) r.strings[static_cast<size_t>(r.string_count)] = std::string(text);
    ++r.string_count;
}

// Copies the scripted output bytes of fn, at most capacity of them, to the start of out.
void write_bytes(const ThreadScript& s, trov_fake_fn fn, void* out, size_t capacity) {
    const auto& bytes = s.fns[fn].output_bytes;
    if (!bytes || out == nullptr) return;
    std::memcpy(out, bytes->data(), std::min(bytes->size(), capacity));
}

int32_t list(ThreadScript& s, trov_fake_fn fn, int64_t* ids, int32_t* count) {
    FnRecord& r = new_call(s, fn);
    r.int_value = count == nullptr ? 0 : *count;
    r.buffer_null = ids == nullptr;
    const FnScript& f = s.fns[fn];
    if (f.output_ids && ids != nullptr && count != nullptr) {
        const size_t n = std::min(f.output_ids->size(), non_negative(*count));
        std::copy_n(f.output_ids->begin(), n, ids);
    }
    if (f.output_length && count != nullptr) *count = static_cast<int32_t>(*f.output_length);
    return f.result;
}

}  // namespace

ThreadScript* current() { return t_script.get(); }

ThreadScript& begin() {
    t_script = std::make_unique<ThreadScript>();
    return *t_script;
}

void end() { t_script.reset(); }

int32_t init(ThreadScript& s, const trov_dl_init_param* param) {
    FnRecord& r = new_call(s, TROV_FAKE_INIT);
    r.buffer_null = param == nullptr;
    if (param != nullptr) {
        record_string(r, param->app_id);
        record_string(r, param->app_version);
        record_string(r, param->cfg_path);
        r.int_value = param->save_tasks;
    }
    return s.fns[TROV_FAKE_INIT].result;
}

int32_t uninit(ThreadScript& s) {
    new_call(s, TROV_FAKE_UNINIT);
    return s.fns[TROV_FAKE_UNINIT].result;
}

int32_t login(ThreadScript& s, const char* text, char* buffer) {
    FnRecord& r = new_call(s, TROV_FAKE_LOGIN);
    record_string(r, text);
    r.buffer_null = buffer == nullptr;
    r.area_zeroed = buffer != nullptr && all_zero(buffer, kLoginBufferSize);
    write_bytes(s, TROV_FAKE_LOGIN, buffer, kLoginBufferSize);
    return s.fns[TROV_FAKE_LOGIN].result;
}

int32_t version(ThreadScript& s, char* buffer, int32_t* length) {
    FnRecord& r = new_call(s, TROV_FAKE_VERSION);
    const FnScript& f = s.fns[TROV_FAKE_VERSION];
    r.int_value = length == nullptr ? 0 : *length;
    r.buffer_null = buffer == nullptr;
    if (length != nullptr) {
        const size_t capacity = non_negative(*length);
        r.area_zeroed = buffer != nullptr && all_zero(buffer, capacity);
        write_bytes(s, TROV_FAKE_VERSION, buffer, capacity);
        if (f.output_length) *length = static_cast<int32_t>(*f.output_length);
    }
    return f.result;
}

int32_t create_p2sp_task(ThreadScript& s, const trov_dl_p2sp_task_param* param, int64_t* task_id) {
    FnRecord& r = new_call(s, TROV_FAKE_CREATE_P2SP_TASK);
    r.buffer_null = param == nullptr || task_id == nullptr;
    if (param != nullptr) {
        record_string(r, param->save_path);
        record_string(r, param->save_name);
        record_string(r, param->url);
    }
    if (task_id != nullptr) {
        r.area_zeroed = all_zero(task_id, sizeof *task_id);
        if (s.output_task_id) *task_id = *s.output_task_id;
    }
    return s.fns[TROV_FAKE_CREATE_P2SP_TASK].result;
}

int32_t start_task(ThreadScript& s, int64_t task_id) {
    new_call(s, TROV_FAKE_START_TASK).task_id = task_id;
    return s.fns[TROV_FAKE_START_TASK].result;
}

int32_t stop_task(ThreadScript& s, int64_t task_id) {
    new_call(s, TROV_FAKE_STOP_TASK).task_id = task_id;
    return s.fns[TROV_FAKE_STOP_TASK].result;
}

int32_t delete_task(ThreadScript& s, int64_t task_id, int32_t flag) {
    FnRecord& r = new_call(s, TROV_FAKE_DELETE_TASK);
    r.task_id = task_id;
    r.int_value = flag;
    return s.fns[TROV_FAKE_DELETE_TASK].result;
}

int32_t get_task_state(ThreadScript& s, int64_t task_id, trov_dl_task_state* state) {
    FnRecord& r = new_call(s, TROV_FAKE_GET_TASK_STATE);
    r.task_id = task_id;
    r.buffer_null = state == nullptr;
    if (state != nullptr) {
        r.area_zeroed = all_zero(state, sizeof *state);
        if (s.output_state) std::memcpy(state, &*s.output_state, sizeof *state);
    }
    return s.fns[TROV_FAKE_GET_TASK_STATE].result;
}

int32_t get_unfinished_tasks(ThreadScript& s, int64_t* ids, int32_t* count) {
    return list(s, TROV_FAKE_GET_UNFINISHED_TASKS, ids, count);
}

int32_t get_finished_tasks(ThreadScript& s, int64_t* ids, int32_t* count) {
    return list(s, TROV_FAKE_GET_FINISHED_TASKS, ids, count);
}

int32_t get_task_info(ThreadScript& s, int64_t task_id, const char* key, void* area, uint32_t* length) {
    FnRecord& r = new_call(s, TROV_FAKE_GET_TASK_INFO);
    const FnScript& f = s.fns[TROV_FAKE_GET_TASK_INFO];
    r.task_id = task_id;
    record_string(r, key);
    r.int_value = length == nullptr ? 0 : *length;
    r.buffer_null = area == nullptr;
    if (length != nullptr) {
        const size_t capacity = *length;
        r.area_zeroed = area != nullptr && all_zero(area, capacity);
        if (key != nullptr && std::strcmp(key, "traffic") == 0) {
            if (s.output_traffic && area != nullptr) {
                std::memcpy(area, &*s.output_traffic, std::min(sizeof(trov_dl_traffic_info), capacity));
            }
        } else {
            write_bytes(s, TROV_FAKE_GET_TASK_INFO, area, capacity);
        }
        if (f.output_length) *length = static_cast<uint32_t>(*f.output_length);
    }
    return f.result;
}

int32_t set_value(ThreadScript& s, trov_fake_fn fn, int32_t value) {
    new_call(s, fn).int_value = value;
    return s.fns[fn].result;
}

}  // namespace pelorn_standin::scripted
