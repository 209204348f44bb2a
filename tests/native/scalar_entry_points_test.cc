// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The nine entry points without reference arguments: no JNI call at all, the argument reaches the
// engine bit for bit (a boolean as its entry point converts it), and the engine's result comes back
// unchanged.
#include <climits>
#include <cstdint>
#include <utility>

#include "bridge_test.h"

namespace jni_pelorn::testing {
namespace {

constexpr int64_t kLongMin = INT64_MIN;
constexpr int64_t kLongMax = INT64_MAX;

struct ScalarCase {
    const char* name;
    trov_fake_fn fn;
    // Calls the entry point with this argument (narrowed to the Java type of the parameter).
    jint (*call)(JNIEnv*, int64_t);
    // What the engine recorded of the argument.
    int64_t (*received)(trov_fake_fn);
    // Java argument -> value the engine must see.
    std::vector<std::pair<int64_t, int64_t>> arguments;
};

void PrintTo(const ScalarCase& c, std::ostream* os) { *os << c.name; }

int64_t LastInt(trov_fake_fn fn) { return trov_fake_last_int(fn); }
int64_t LastTaskId(trov_fake_fn fn) { return trov_fake_last_task_id(fn); }
int64_t Nothing(trov_fake_fn) { return 0; }

const std::vector<std::pair<int64_t, int64_t>> kIntsUnchanged = {
    {INT_MIN, INT_MIN}, {-1, -1}, {0, 0}, {2, 2}, {INT_MAX, INT_MAX}};
const std::vector<std::pair<int64_t, int64_t>> kTaskIdsUnchanged = {
    {kLongMin, kLongMin}, {-1, -1}, {0, 0}, {1, 1}, {kLongMax, kLongMax}};

const ScalarCase kScalarCases[] = {
    {"Uninit",
     TROV_FAKE_UNINIT,
     [](JNIEnv* e, int64_t) { return JNI_PELORN_ENTRY(uninit)(e, nullptr); },
     Nothing,
     {{0, 0}}},
    {"StartTask", TROV_FAKE_START_TASK,
     [](JNIEnv* e, int64_t v) { return JNI_PELORN_ENTRY(startTask)(e, nullptr, v); }, LastTaskId,
     kTaskIdsUnchanged},
    {"StopTask", TROV_FAKE_STOP_TASK,
     [](JNIEnv* e, int64_t v) { return JNI_PELORN_ENTRY(stopTask)(e, nullptr, v); }, LastTaskId,
     kTaskIdsUnchanged},
    {"DeleteTaskId", TROV_FAKE_DELETE_TASK,
     [](JNIEnv* e, int64_t v) { return JNI_PELORN_ENTRY(deleteTask)(e, nullptr, v, JNI_TRUE); }, LastTaskId,
     kTaskIdsUnchanged},
    // The flag's byte goes on zero-extended, not normalised.
    {"DeleteTaskFlag",
     TROV_FAKE_DELETE_TASK,
     [](JNIEnv* e, int64_t v) {
         return JNI_PELORN_ENTRY(deleteTask)(e, nullptr, -5, static_cast<jboolean>(v));
     },
     LastInt,
     {{0, 0}, {1, 1}, {2, 2}, {0x80, 128}, {0xFF, 255}}},
    {"SetConcurrentTaskCount", TROV_FAKE_SET_CONCURRENT_TASK_COUNT,
     [](JNIEnv* e, int64_t v) {
         return JNI_PELORN_ENTRY(setConcurrentTaskCount)(e, nullptr, static_cast<jint>(v));
     },
     LastInt, kIntsUnchanged},
    {"SetDownloadSpeedLimit", TROV_FAKE_SET_DOWNLOAD_SPEED_LIMIT,
     [](JNIEnv* e, int64_t v) {
         return JNI_PELORN_ENTRY(setDownloadSpeedLimit)(e, nullptr, static_cast<jint>(v));
     },
     LastInt, kIntsUnchanged},
    {"SetUploadSpeedLimit", TROV_FAKE_SET_UPLOAD_SPEED_LIMIT,
     [](JNIEnv* e, int64_t v) {
         return JNI_PELORN_ENTRY(setUploadSpeedLimit)(e, nullptr, static_cast<jint>(v));
     },
     LastInt, kIntsUnchanged},
    {"SetUploadSwitch", TROV_FAKE_SET_UPLOAD_SWITCH,
     [](JNIEnv* e, int64_t v) { return JNI_PELORN_ENTRY(setUploadSwitch)(e, nullptr, static_cast<jint>(v)); },
     LastInt, kIntsUnchanged},
    // Only the byte 1 is true.
    {"SetDynamicLinkAcceleration",
     TROV_FAKE_SET_DYNAMIC_LINK_ACCELERATION,
     [](JNIEnv* e, int64_t v) {
         return JNI_PELORN_ENTRY(setDynamicLinkAcceleration)(e, nullptr, static_cast<jboolean>(v));
     },
     LastInt,
     {{1, 1}, {0, 0}, {2, 0}, {0x80, 0}, {0xFF, 0}}},
};

class ScalarEntryPointTest : public BridgeTest, public ::testing::WithParamInterface<ScalarCase> {};

TEST_P(ScalarEntryPointTest, ArgumentReachesTheEngineAsItShould) {
    const ScalarCase& c = GetParam();
    int calls = 0;
    for (const auto& [java, engine] : c.arguments) {
        SCOPED_TRACE(::testing::Message() << "Java argument " << java);
        EXPECT_EQ(c.call(env, java), 0);
        EXPECT_EQ(trov_fake_call_count(c.fn), ++calls);
        EXPECT_EQ(c.received(c.fn), engine);
    }
    EXPECT_EQ(EngineCalls(), calls) << "one engine function, once per call";
    EXPECT_THAT(jvm.Log(), IsEmpty());
}

TEST_P(ScalarEntryPointTest, EngineResultComesBackUnchanged) {
    const ScalarCase& c = GetParam();
    for (const int32_t result : {INT_MIN, -1, 1, int{DL_ERR_INVALID_ARGUMENT}, INT_MAX}) {
        trov_fake_set_result(c.fn, result);
        EXPECT_EQ(c.call(env, 1), result);
    }
    EXPECT_THAT(jvm.Log(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(NineScalarEntryPoints, ScalarEntryPointTest, ::testing::ValuesIn(kScalarCases),
                         [](const ::testing::TestParamInfo<ScalarCase>& p) { return p.param.name; });

}  // namespace
}  // namespace jni_pelorn::testing
