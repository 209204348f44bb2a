// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The stand-in engine's test face (engine/include/pelorn_fake/test_face.h), described as calls.h
// describes the engine's functions. Only the surrogate's test builds forward it. The function
// selector is an int on both sides; sizes travel as u64.
#ifndef JNI_PELORN_SURROGATE_CHANNEL_FAKE_CALLS_H
#define JNI_PELORN_SURROGATE_CHANNEL_FAKE_CALLS_H

#include <stddef.h>
#include <stdint.h>

#include "channel/wire.h"
#include "pelorn_fake/test_face.h"

namespace surrogate {
namespace fake_calls {

// Describes each test-face function once, as a template over S, which decides what happens to the
// arguments. A description names the function with begin(), hands over its arguments one by one,
// and ends with call(), whose lambda makes the real call on an engine object e. The order of the
// steps is the order on the wire, so it must be the same wherever a description is used. Functions
// without a result yield 0 through the comma operator.
template <class S>
int64_t begin(S& s) {
    s.begin(kFakeBegin);
    return s.call([&](const auto& e) { return e.fake_begin(), int64_t{0}; });
}

template <class S>
int64_t end(S& s) {
    s.begin(kFakeEnd);
    return s.call([&](const auto& e) { return e.fake_end(), int64_t{0}; });
}

// The id, the selector and the result take 4 bytes each, so the request is 12 bytes and fits a
// mailbox's inline data.
template <class S>
int64_t set_result(S& s, trov_fake_fn fn, int32_t result) {
    s.begin(kFakeSetResult);
    s.number(fn);
    s.number(result);
    return s.call([&](const auto& e) { return e.fake_set_result(fn, result), int64_t{0}; });
}

template <class S>
int64_t set_output_bytes(S& s, trov_fake_fn fn, const void* bytes, size_t n) {
    s.begin(kFakeSetOutputBytes);
    s.number(fn);
    // Written as a presence byte, a u64 size and the bytes, or as a single 0 byte when the pointer
    // is null.
    s.in(bytes, n);
    return s.call([&](const auto& e) { return e.fake_set_output_bytes(fn, bytes, n), int64_t{0}; });
}

template <class S>
int64_t set_output_length(S& s, trov_fake_fn fn, int64_t value) {
    s.begin(kFakeSetOutputLength);
    s.number(fn);
    s.number(value);
    return s.call([&](const auto& e) { return e.fake_set_output_length(fn, value), int64_t{0}; });
}

template <class S>
int64_t set_output_task_id(S& s, int64_t task_id) {
    s.begin(kFakeSetOutputTaskId);
    s.number(task_id);
    return s.call([&](const auto& e) { return e.fake_set_output_task_id(task_id), int64_t{0}; });
}

template <class S>
int64_t set_output_state(S& s, const trov_dl_task_state* state) {
    s.begin(kFakeSetOutputState);
    // sizeof does not evaluate its operand, so a null state is not read here.
    size_t n = sizeof *state;
    s.in(state, n);
    return s.call([&](const auto& e) { return e.fake_set_output_state(state), int64_t{0}; });
}

template <class S>
int64_t set_output_traffic(S& s, const trov_dl_traffic_info* traffic) {
    s.begin(kFakeSetOutputTraffic);
    size_t n = sizeof *traffic;
    s.in(traffic, n);
    return s.call([&](const auto& e) { return e.fake_set_output_traffic(traffic), int64_t{0}; });
}

template <class S>
int64_t set_output_ids(S& s, trov_fake_fn fn, const int64_t* ids, size_t n) {
    s.begin(kFakeSetOutputIds);
    s.number(fn);
    // The area is sized in bytes but the engine wants a count, so n is worked out again from bytes
    // after in() has had the chance to change it: 3 ids make 24 bytes, and 24 / 8 gives 3 back.
    size_t bytes = n * sizeof *ids;
    s.in(ids, bytes);
    n = bytes / sizeof *ids;
    return s.call([&](const auto& e) { return e.fake_set_output_ids(fn, ids, n), int64_t{0}; });
}

template <class S>
int64_t call_count(S& s, trov_fake_fn fn) {
    s.begin(kFakeCallCount);
    s.number(fn);
    // Here the engine's own result is passed on, widened to the int64_t that a response carries.
    return s.call([&](const auto& e) { return e.fake_call_count(fn); });
}

template <class S>
int64_t last_string(S& s, trov_fake_fn fn, int idx, char* out, size_t cap) {
    s.begin(kFakeLastString);
    s.number(fn);
    s.number(idx);
    // size_t differs in width between a 32-bit and a 64-bit process, so the capacity travels as a
    // u64. It is copied back into cap before inout() uses it as the area's size and before the
    // engine is given it.
    uint64_t capacity = cap;
    s.number(capacity);
    cap = static_cast<size_t>(capacity);
    s.inout(out, cap);
    return s.call([&](const auto& e) { return e.fake_last_string(fn, idx, out, cap); });
}

// Makes the description of a reader that takes only the selector: name is the template's name,
// member the function called on e, and id the FunctionId sent.
#define JNI_PELORN_SURROGATE_FAKE_READER(name, member, id)          \
    template <class S>                                              \
    int64_t name(S& s, trov_fake_fn fn) {                           \
        s.begin(id);                                                \
        s.number(fn);                                               \
        return s.call([&](const auto& e) { return e.member(fn); }); \
    }
JNI_PELORN_SURROGATE_FAKE_READER(last_task_id, fake_last_task_id, kFakeLastTaskId)
JNI_PELORN_SURROGATE_FAKE_READER(last_int, fake_last_int, kFakeLastInt)
JNI_PELORN_SURROGATE_FAKE_READER(last_buffer_null, fake_last_buffer_null, kFakeLastBufferNull)
JNI_PELORN_SURROGATE_FAKE_READER(last_area_zeroed, fake_last_area_zeroed, kFakeLastAreaZeroed)
#undef JNI_PELORN_SURROGATE_FAKE_READER

template <class S>
int64_t sim_manual_clock(S& s, int32_t manual) {
    s.begin(kFakeSimManualClock);
    s.number(manual);
    return s.call([&](const auto& e) { return e.fake_sim_manual_clock(manual), int64_t{0}; });
}

template <class S>
int64_t sim_advance_ms(S& s, uint64_t ms) {
    // ms is already a uint64_t, so it needs no widening before it is sent.
    s.begin(kFakeSimAdvanceMs);
    s.number(ms);
    return s.call([&](const auto& e) { return e.fake_sim_advance_ms(ms), int64_t{0}; });
}

}  // namespace fake_calls
}  // namespace surrogate

#endif
