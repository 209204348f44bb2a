// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The exported test face (pelorn_fake/test_face.h). Script setters and record readers act on the
// calling thread's scripted mode: outside it the setters do nothing and the readers report no call.
#include "pelorn_fake/test_face.h"

#include <algorithm>
#include <cstring>

#include "scripted.h"
#include "simulation.h"

namespace {

using pelorn_standin::scripted::FnRecord;
using pelorn_standin::scripted::FnScript;
using pelorn_standin::scripted::ThreadScript;

bool valid(trov_fake_fn fn) { return fn >= TROV_FAKE_INIT && fn < TROV_FAKE_FN_COUNT; }

// The calling thread's script of fn, or null outside scripted mode or for an unknown fn.
FnScript* script_of(trov_fake_fn fn) {
    ThreadScript* s = pelorn_standin::scripted::current();
    return s != nullptr && valid(fn) ? &s->fns[fn] : nullptr;
}

// The record of fn's last call, or null when there was none.
const FnRecord* record_of(trov_fake_fn fn) {
    const ThreadScript* s = pelorn_standin::scripted::current();
    if (s == nullptr || !valid(fn) || s->records[fn].calls == 0) return nullptr;
    return &s->records[fn];
}

// Runs a script setter; a test face function must not throw into C callers.
template <typename F>
void guarded(F&& f) noexcept {
    try {
        f();
    } catch (...) {
    }
}

}  // namespace

extern "C" {

TROV_DL_API void trov_fake_begin(void) {
    guarded([] { pelorn_standin::scripted::begin(); });
}

TROV_DL_API void trov_fake_end(void) { pelorn_standin::scripted::end(); }

TROV_DL_API void trov_fake_set_result(trov_fake_fn fn, int32_t result) {
    if (FnScript* f = script_of(fn)) f->result = result;
}

TROV_DL_API void trov_fake_set_output_bytes(trov_fake_fn fn, const void* bytes, size_t n) {
    FnScript* f = script_of(fn);
    if (f == nullptr) return;
    if (bytes == nullptr) n = 0;
    guarded([&] {
        f->output_bytes.emplace(static_cast<const char*>(bytes),
                                std::min(n, pelorn_standin::scripted::kMaxOutputBytes));
    });
}

TROV_DL_API void trov_fake_set_output_length(trov_fake_fn fn, int64_t value) {
    if (FnScript* f = script_of(fn)) f->output_length = value;
}

TROV_DL_API void trov_fake_set_output_task_id(int64_t task_id) {
    if (ThreadScript* s = pelorn_standin::scripted::current()) s->output_task_id = task_id;
}

TROV_DL_API void trov_fake_set_output_state(const trov_dl_task_state* state) {
    ThreadScript* s = pelorn_standin::scripted::current();
    if (s != nullptr && state != nullptr) s->output_state = *state;
}

TROV_DL_API void trov_fake_set_output_traffic(const trov_dl_traffic_info* traffic) {
    ThreadScript* s = pelorn_standin::scripted::current();
    if (s != nullptr && traffic != nullptr) s->output_traffic = *traffic;
}

TROV_DL_API void trov_fake_set_output_ids(trov_fake_fn fn, const int64_t* ids, size_t n) {
    FnScript* f = script_of(fn);
    if (f == nullptr) return;
    if (ids == nullptr) n = 0;
    guarded([&] { f->output_ids.emplace(ids, ids + n); });
}

TROV_DL_API int32_t trov_fake_call_count(trov_fake_fn fn) {
    const FnRecord* r = record_of(fn);
    return r == nullptr ? 0 : r->calls;
}

TROV_DL_API int64_t trov_fake_last_string(trov_fake_fn fn, int idx, char* out, size_t cap) {
    const FnRecord* r = record_of(fn);
    if (r == nullptr || idx < 0 || idx >= r->string_count) return -2;
    const auto& text = r->strings[static_cast<size_t>(idx)];
    if (!text) return -1;
    if (out != nullptr) std::memcpy(out, text->data(), std::min(cap, text->size()));
    return static_cast<int64_t>(text->size());
}

TROV_DL_API int64_t trov_fake_last_task_id(trov_fake_fn fn) {
    const FnRecord* r = record_of(fn);
    return r == nullptr ? 0 : r->task_id;
}

TROV_DL_API int64_t trov_fake_last_int(trov_fake_fn fn) {
    const FnRecord* r = record_of(fn);
    return r == nullptr ? 0 : r->int_value;
}

TROV_DL_API int32_t trov_fake_last_buffer_null(trov_fake_fn fn) {
    const FnRecord* r = record_of(fn);
    return r != nullptr && r->buffer_null ? 1 : 0;
}

TROV_DL_API int32_t trov_fake_last_area_zeroed(trov_fake_fn fn) {
    const FnRecord* r = record_of(fn);
    return r != nullptr && r->area_zeroed ? 1 : 0;
}

TROV_DL_API void trov_fake_sim_manual_clock(int32_t manual) {
    guarded([&] { pelorn_standin::sim::set_manual_clock(manual != 0); });
}

TROV_DL_API void trov_fake_sim_advance_ms(uint64_t ms) {
    guarded([&] { pelorn_standin::sim::advance_clock_ms(ms); });
}

}  // extern "C"
