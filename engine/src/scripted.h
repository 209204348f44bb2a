// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Scripted mode: the calling thread's script and records, and the trov_dl_* functions as they answer
// in that mode. Nothing here touches the simulated engine.
#ifndef PELORN_STANDIN_SCRIPTED_H
#define PELORN_STANDIN_SCRIPTED_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pelorn_fake/test_face.h"

namespace pelorn_standin::scripted {

// Scripted output bytes beyond this many are dropped.
constexpr size_t kMaxOutputBytes = 8192;

// What one function answers, as scripted.
struct FnScript {
    int32_t result = 0;
    std::optional<std::string> output_bytes;
    std::optional<int64_t> output_length;
    std::optional<std::vector<int64_t>> output_ids;
};

// What the last call of one function received, and how many calls there were.
struct FnRecord {
    int32_t calls = 0;
    int string_count = 0;                               // string arguments the last call had
    std::array<std::optional<std::string>, 3> strings;  // nullopt: a null pointer
    int64_t task_id = 0;
    int64_t int_value = 0;
    bool buffer_null = false;
    bool area_zeroed = false;
};

struct ThreadScript {
    std::array<FnScript, TROV_FAKE_FN_COUNT> fns;
    std::array<FnRecord, TROV_FAKE_FN_COUNT> records;
    std::optional<int64_t> output_task_id;
    std::optional<trov_dl_task_state> output_state;
    std::optional<trov_dl_traffic_info> output_traffic;
};

// The calling thread's script, or null when the thread drives the simulated engine.
ThreadScript* current();
// Enters scripted mode afresh (empty script, no records) / leaves it.
ThreadScript& begin();
void end();

int32_t init(ThreadScript& s, const trov_dl_init_param* param);
int32_t uninit(ThreadScript& s);
int32_t login(ThreadScript& s, const char* text, char* buffer);
int32_t version(ThreadScript& s, char* buffer, int32_t* length);

int32_t create_p2sp_task(ThreadScript& s, const trov_dl_p2sp_task_param* param, int64_t* task_id);
int32_t start_task(ThreadScript& s, int64_t task_id);
int32_t stop_task(ThreadScript& s, int64_t task_id);
int32_t delete_task(ThreadScript& s, int64_t task_id, int32_t flag);

int32_t get_task_state(ThreadScript& s, int64_t task_id, trov_dl_task_state* state);
int32_t get_unfinished_tasks(ThreadScript& s, int64_t* ids, int32_t* count);
int32_t get_finished_tasks(ThreadScript& s, int64_t* ids, int32_t* count);
int32_t get_task_info(ThreadScript& s, int64_t task_id, const char* key, void* area, uint32_t* length);

// The five setters: one integer in, nothing out.
int32_t set_value(ThreadScript& s, trov_fake_fn fn, int32_t value);

}  // namespace pelorn_standin::scripted

#endif
