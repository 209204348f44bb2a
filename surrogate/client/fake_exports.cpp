// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The stand-in engine's test face, forwarded to the host's engine: in the surrogate's test builds
// only, so that scripted-engine tests run over the whole chain. Also, for the chain's own tests, the
// current host's process id and an empty round trip.
#include "channel/calls.h"
#include "channel/fake_calls.h"
#include "client/session.h"
#include "pelorn_fake/test_face.h"

using namespace surrogate;

namespace {

template <class Describe>
int64_t face_call(Describe&& describe) {
    return forward(false, describe);
}

}  // namespace

extern "C" {

TROV_DL_API void trov_fake_begin(void) {
    face_call([&](Pack& s) { return fake_calls::begin(s); });
}
TROV_DL_API void trov_fake_end(void) {
    face_call([&](Pack& s) { return fake_calls::end(s); });
}
TROV_DL_API void trov_fake_set_result(trov_fake_fn fn, int32_t result) {
    face_call([&](Pack& s) { return fake_calls::set_result(s, fn, result); });
}
TROV_DL_API void trov_fake_set_output_bytes(trov_fake_fn fn, const void* bytes, size_t n) {
    face_call([&](Pack& s) { return fake_calls::set_output_bytes(s, fn, bytes, n); });
}
TROV_DL_API void trov_fake_set_output_length(trov_fake_fn fn, int64_t value) {
    face_call([&](Pack& s) { return fake_calls::set_output_length(s, fn, value); });
}
TROV_DL_API void trov_fake_set_output_task_id(int64_t task_id) {
    face_call([&](Pack& s) { return fake_calls::set_output_task_id(s, task_id); });
}
TROV_DL_API void trov_fake_set_output_state(const trov_dl_task_state* state) {
    face_call([&](Pack& s) { return fake_calls::set_output_state(s, state); });
}
TROV_DL_API void trov_fake_set_output_traffic(const trov_dl_traffic_info* traffic) {
    face_call([&](Pack& s) { return fake_calls::set_output_traffic(s, traffic); });
}
TROV_DL_API void trov_fake_set_output_ids(trov_fake_fn fn, const int64_t* ids, size_t n) {
    face_call([&](Pack& s) { return fake_calls::set_output_ids(s, fn, ids, n); });
}
TROV_DL_API int32_t trov_fake_call_count(trov_fake_fn fn) {
    return static_cast<int32_t>(face_call([&](Pack& s) { return fake_calls::call_count(s, fn); }));
}
TROV_DL_API int64_t trov_fake_last_string(trov_fake_fn fn, int idx, char* out, size_t cap) {
    return face_call([&](Pack& s) { return fake_calls::last_string(s, fn, idx, out, cap); });
}
TROV_DL_API int64_t trov_fake_last_task_id(trov_fake_fn fn) {
    return face_call([&](Pack& s) { return fake_calls::last_task_id(s, fn); });
}
TROV_DL_API int64_t trov_fake_last_int(trov_fake_fn fn) {
    return face_call([&](Pack& s) { return fake_calls::last_int(s, fn); });
}
TROV_DL_API int32_t trov_fake_last_buffer_null(trov_fake_fn fn) {
    return static_cast<int32_t>(face_call([&](Pack& s) { return fake_calls::last_buffer_null(s, fn); }));
}
TROV_DL_API int32_t trov_fake_last_area_zeroed(trov_fake_fn fn) {
    return static_cast<int32_t>(face_call([&](Pack& s) { return fake_calls::last_area_zeroed(s, fn); }));
}
TROV_DL_API void trov_fake_sim_manual_clock(int32_t manual) {
    face_call([&](Pack& s) { return fake_calls::sim_manual_clock(s, manual); });
}
TROV_DL_API void trov_fake_sim_advance_ms(uint64_t ms) {
    face_call([&](Pack& s) { return fake_calls::sim_advance_ms(s, ms); });
}

// The current host's process id, or -1 when none runs.
TROV_DL_API int64_t jni_pelorn_surrogate_test_host_id(void) { return current_host_id(); }
// An empty round trip on the calling thread's slot: the channel's own cost.
TROV_DL_API int32_t jni_pelorn_surrogate_test_echo(void) {
    return static_cast<int32_t>(face_call([&](Pack& s) { return calls::echo(s); }));
}

}  // extern "C"
