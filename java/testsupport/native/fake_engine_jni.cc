// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// JNI face of the stand-in engine's test functions, for the JVM tests only: lets Java script what the
// engine answers and read back what it received. Never shipped, never loaded by the bridge.
#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pelorn_fake/test_face.h"

#define FAKE_ENGINE_ENTRY(name) Java_com_morvex_open_dlsdk_testing_FakeEngine_##name

namespace {

trov_fake_fn ToFn(jint fn) { return static_cast<trov_fake_fn>(fn); }

void ThrowIllegalState(JNIEnv* env, const char* message) {
    jclass cls = env->FindClass("java/lang/IllegalStateException");
    if (cls != nullptr) env->ThrowNew(cls, message);
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL FAKE_ENGINE_ENTRY(nativeFnCount)(JNIEnv*, jclass) { return TROV_FAKE_FN_COUNT; }

JNIEXPORT void JNICALL FAKE_ENGINE_ENTRY(begin)(JNIEnv*, jclass) { trov_fake_begin(); }

JNIEXPORT void JNICALL FAKE_ENGINE_ENTRY(end)(JNIEnv*, jclass) { trov_fake_end(); }

JNIEXPORT void JNICALL FAKE_ENGINE_ENTRY(nativeSetResult)(JNIEnv*, jclass, jint fn, jint code) {
    trov_fake_set_result(ToFn(fn), code);
}

JNIEXPORT void JNICALL FAKE_ENGINE_ENTRY(nativeSetOutputBytes)(JNIEnv* env, jclass, jint fn,
                                                               jbyteArray bytes) {
    const jsize n = bytes == nullptr ? 0 : env->GetArrayLength(bytes);
    std::vector<jbyte> copy(static_cast<std::size_t>(n));
    if (n > 0) env->GetByteArrayRegion(bytes, 0, n, copy.data());
    trov_fake_set_output_bytes(ToFn(fn), copy.data(), copy.size());
}

JNIEXPORT void JNICALL FAKE_ENGINE_ENTRY(nativeSetOutputLength)(JNIEnv*, jclass, jint fn, jlong value) {
    trov_fake_set_output_length(ToFn(fn), value);
}

JNIEXPORT void JNICALL FAKE_ENGINE_ENTRY(setOutputTaskId)(JNIEnv*, jclass, jlong taskId) {
    trov_fake_set_output_task_id(taskId);
}

JNIEXPORT void JNICALL FAKE_ENGINE_ENTRY(setOutputState)(JNIEnv*, jclass, jlong speed, jlong totalSize,
                                                         jlong downloadedSize, jbyte stateCode,
                                                         jint taskErrCode, jint taskTokenErr) {
    trov_dl_task_state state{};
    state.speed = speed;
    state.total_size = totalSize;
    state.downloaded_size = downloadedSize;
    state.state_code = static_cast<std::uint8_t>(stateCode);
    state.task_err_code = taskErrCode;
    state.task_token_err = taskTokenErr;
    trov_fake_set_output_state(&state);
}

JNIEXPORT void JNICALL FAKE_ENGINE_ENTRY(setOutputTraffic)(JNIEnv*, jclass, jlong originSize, jlong p2pSize,
                                                           jlong p2sSize, jlong dcdnSize) {
    // The counters are unsigned on the engine's side: Java's negative longs stand for the upper half.
    trov_dl_traffic_info traffic{};
    traffic.origin_size = static_cast<std::uint64_t>(originSize);
    traffic.p2p_size = static_cast<std::uint64_t>(p2pSize);
    traffic.p2s_size = static_cast<std::uint64_t>(p2sSize);
    traffic.dcdn_size = static_cast<std::uint64_t>(dcdnSize);
    trov_fake_set_output_traffic(&traffic);
}

JNIEXPORT void JNICALL FAKE_ENGINE_ENTRY(nativeSetOutputIds)(JNIEnv* env, jclass, jint fn, jlongArray ids) {
    const jsize n = ids == nullptr ? 0 : env->GetArrayLength(ids);
    std::vector<jlong> copy(static_cast<std::size_t>(n));
    if (n > 0) env->GetLongArrayRegion(ids, 0, n, copy.data());
    std::vector<std::int64_t> wide(copy.begin(), copy.end());
    trov_fake_set_output_ids(ToFn(fn), wide.data(), wide.size());
}

JNIEXPORT void JNICALL FAKE_ENGINE_ENTRY(simManualClock)(JNIEnv*, jclass, jboolean manual) {
    trov_fake_sim_manual_clock(manual == JNI_TRUE ? 1 : 0);
}

JNIEXPORT void JNICALL FAKE_ENGINE_ENTRY(simAdvanceMillis)(JNIEnv*, jclass, jlong ms) {
    trov_fake_sim_advance_ms(static_cast<std::uint64_t>(ms));
}

JNIEXPORT jint JNICALL FAKE_ENGINE_ENTRY(nativeCallCount)(JNIEnv*, jclass, jint fn) {
    return trov_fake_call_count(ToFn(fn));
}

JNIEXPORT jbyteArray JNICALL FAKE_ENGINE_ENTRY(nativeLastString)(JNIEnv* env, jclass, jint fn, jint idx) {
    const std::int64_t length = trov_fake_last_string(ToFn(fn), idx, nullptr, 0);
    if (length == -1) return nullptr;
    if (length < 0 || length > INT32_MAX) {
        ThrowIllegalState(env, "the engine recorded no such string argument");
        return nullptr;
    }
    std::vector<char> bytes(static_cast<std::size_t>(length));
    trov_fake_last_string(ToFn(fn), idx, bytes.data(), bytes.size());
    const jsize n = static_cast<jsize>(length);
    jbyteArray array = env->NewByteArray(n);
    if (array != nullptr && n > 0) {
        env->SetByteArrayRegion(array, 0, n, reinterpret_cast<const jbyte*>(bytes.data()));
    }
    return array;
}

JNIEXPORT jlong JNICALL FAKE_ENGINE_ENTRY(nativeLastTaskId)(JNIEnv*, jclass, jint fn) {
    return trov_fake_last_task_id(ToFn(fn));
}

JNIEXPORT jlong JNICALL FAKE_ENGINE_ENTRY(nativeLastInt)(JNIEnv*, jclass, jint fn) {
    return trov_fake_last_int(ToFn(fn));
}

JNIEXPORT jint JNICALL FAKE_ENGINE_ENTRY(nativeLastBufferNull)(JNIEnv*, jclass, jint fn) {
    return trov_fake_last_buffer_null(ToFn(fn));
}

JNIEXPORT jint JNICALL FAKE_ENGINE_ENTRY(nativeLastAreaZeroed)(JNIEnv*, jclass, jint fn) {
    return trov_fake_last_area_zeroed(ToFn(fn));
}

}  // extern "C"
