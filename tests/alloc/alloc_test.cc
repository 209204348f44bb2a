// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Heap allocations of the bridge's own per call of each entry point (see counting.h): none, on every
// path, but for getTaskInfo's JSON object and text, which are counted key by key, the longest text
// included, and then made to fail one allocation after the other.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#if ALLOC_TEST_SHIPPED_LIBRARY
#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#endif

#include "counting.h"
#include "fake_jni.h"
#include "jni_pelorn/entry_points.h"
#include "jni_pelorn/result_codes.h"
#include "pelorn_fake/test_face.h"

namespace {

using fake_jni::kStringSignature;
using ::testing::IsEmpty;

class AllocTest : public ::testing::Test {
  public:  // the case tables make their objects through the fixture
    void SetUp() override { trov_fake_begin(); }
    void TearDown() override {
        EXPECT_THAT(jvm.Violations(), IsEmpty());
        EXPECT_THAT(jvm.UnreleasedStringChars(), IsEmpty());
        EXPECT_THAT(jvm.UnreleasedArrayElements(), IsEmpty());
        trov_fake_end();
    }

    // An object of a new class with these fields; String fields hold "<field>-value".
    jobject Object(const std::string& name, const std::vector<fake_jni::FieldSpec>& fields) {
        jobject obj = jvm.NewObject(name, jvm.DefineClass(name + "Class", fields));
        for (const auto& f : fields) {
            if (f.signature == kStringSignature)
                jvm.SetField(obj, f.name, jvm.NewString(f.name, f.name + "-value"));
        }
        return obj;
    }
    jobject Holder(const std::string& signature) { return Object("holder", {{"value", signature}}); }

    // Runs the call with the counter on; returns the bridge's allocations, which it must also have
    // freed before returning.
    long Allocations(const std::function<jint()>& call, jint expected_rc = 0) {
        jint rc = -1;
        const alloc_count::Counts counts = alloc_count::Measure([&] { rc = call(); });
        EXPECT_EQ(rc, expected_rc);
        EXPECT_EQ(counts.frees, counts.allocations) << "the bridge keeps nothing";
        return counts.allocations;
    }

    fake_jni::FakeJvm jvm;
    alloc_count::CountingEnv counting{jvm.env()};
    JNIEnv* const env = counting.env();
};

// The counter sees what it must: an allocation in the measured code counts, the fake JVM's and the
// engine's work does not.
TEST_F(AllocTest, CountsTheCallersAllocationsOnly) {
    EXPECT_EQ(Allocations([] {
                  void* volatile p = ::operator new(100);
                  ::operator delete(p);
                  return 0;
              }),
              1);
    jobject holder = Holder(kStringSignature);
    EXPECT_EQ(Allocations([&] {
                  jstring s = env->NewStringUTF("a text the fake JVM stores on its heap");
                  jclass cls = env->GetObjectClass(holder);
                  env->SetObjectField(holder, env->GetFieldID(cls, "value", kStringSignature), s);
                  return trov_dl_uninit();
              }),
              0);
}

#if ALLOC_TEST_SHIPPED_LIBRARY
// The entry points called here are the shipped library's, not a development build found first.
TEST(ShippedLibrary, IsTheOneCalled) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&JNI_PELORN_ENTRY(getTaskInfo)), &info), 0);
    char* called = realpath(info.dli_fname, nullptr);
    char* shipped = realpath(ALLOC_TEST_SHIPPED_PATH, nullptr);
    ASSERT_NE(called, nullptr);
    ASSERT_NE(shipped, nullptr);
    EXPECT_STREQ(called, shipped);
    std::free(called);
    std::free(shipped);
}
#endif

// --- sixteen entry points: none ---

using Call = std::function<jint()>;

struct ZeroCase {
    const char* name;
    std::function<void()> script;                      // what the engine answers (nothing when empty)
    std::function<Call(AllocTest&, JNIEnv*)> prepare;  // makes the objects, outside the count
};

class ZeroAllocations : public AllocTest, public ::testing::WithParamInterface<ZeroCase> {};

const std::vector<fake_jni::FieldSpec> kInitParam = {{"appId", kStringSignature},
                                                     {"appVersion", kStringSignature},
                                                     {"cfgPath", kStringSignature},
                                                     {"saveTasks", "I"}};
const std::vector<fake_jni::FieldSpec> kTaskParam = {
    {"savePath", kStringSignature}, {"saveName", kStringSignature}, {"url", kStringSignature}};
const std::vector<fake_jni::FieldSpec> kTaskState = {{"speed", "J"},       {"stateCode", "I"},
                                                     {"totalSize", "J"},   {"downloadedSize", "J"},
                                                     {"taskErrCode", "I"}, {"taskTokenErr", "I"}};

void Text(trov_fake_fn fn, const std::string& bytes) {
    trov_fake_set_output_bytes(fn, bytes.data(), bytes.size());
}

void Ids(trov_fake_fn fn) {
    const int64_t ids[] = {0x1000, 0x1001, 0x1002};
    trov_fake_set_output_ids(fn, ids, 3);
    trov_fake_set_output_length(fn, 3);
}

void State() {
    const trov_dl_task_state s{1 << 20, 64 << 20, 32 << 20, 1, {}, -1, 7, {}};
    trov_fake_set_output_state(&s);
}

Call Login(AllocTest& t, JNIEnv* e) {
    jstring text = t.jvm.NewString("text", "guest");
    jobject holder = t.Holder(kStringSignature);
    return [=] { return JNI_PELORN_ENTRY(login)(e, nullptr, text, holder); };
}

Call List(AllocTest& t, JNIEnv* e, jint (*entry)(JNIEnv*, jobject, jlongArray, jobject)) {
    jlongArray ids = t.jvm.NewLongArray("ids", std::vector<jlong>(8));
    jobject holder = t.Holder("I");
    return [=] { return entry(e, nullptr, ids, holder); };
}

#define ENTRY(name) JNI_PELORN_ENTRY(name)
const ZeroCase kZeroCases[] = {
    {"init",
     {},
     [](AllocTest& t, JNIEnv* e) -> Call {
         jobject param = t.Object("param", kInitParam);
         return [=] { return ENTRY(init)(e, nullptr, param); };
     }},
    {"uninit", {}, [](AllocTest&, JNIEnv* e) -> Call { return [=] { return ENTRY(uninit)(e, nullptr); }; }},
    {"login", [] { Text(TROV_FAKE_LOGIN, std::string("welcome guest") + '\0'); }, Login},
    // A character beyond the BMP: the answer is converted to modified UTF-8, on the stack.
    {"login_converted", [] { Text(TROV_FAKE_LOGIN, std::string("welcome \xF0\x9F\x98\x80") + '\0'); }, Login},
    {"version", [] { Text(TROV_FAKE_VERSION, std::string("pelorn 1.0") + '\0'); },
     [](AllocTest& t, JNIEnv* e) -> Call {
         jobject holder = t.Holder(kStringSignature);
         return [=] { return ENTRY(version)(e, nullptr, holder); };
     }},
    {"createP2spTask", [] { trov_fake_set_output_task_id(0x1000); },
     [](AllocTest& t, JNIEnv* e) -> Call {
         jobject param = t.Object("param", kTaskParam);
         jobject holder = t.Holder("J");
         return [=] { return ENTRY(createP2spTask)(e, nullptr, param, holder); };
     }},
    {"startTask",
     {},
     [](AllocTest&, JNIEnv* e) -> Call { return [=] { return ENTRY(startTask)(e, nullptr, 1); }; }},
    {"stopTask",
     {},
     [](AllocTest&, JNIEnv* e) -> Call { return [=] { return ENTRY(stopTask)(e, nullptr, 1); }; }},
    {"deleteTask",
     {},
     [](AllocTest&, JNIEnv* e) -> Call {
         return [=] { return ENTRY(deleteTask)(e, nullptr, 1, JNI_TRUE); };
     }},
    {"getTaskState", State,
     [](AllocTest& t, JNIEnv* e) -> Call {
         jobject state = t.Object("state", kTaskState);
         return [=] { return ENTRY(getTaskState)(e, nullptr, 1, state); };
     }},
    {"getUnfinishedTask", [] { Ids(TROV_FAKE_GET_UNFINISHED_TASKS); },
     [](AllocTest& t, JNIEnv* e) { return List(t, e, ENTRY(getUnfinishedTask)); }},
    {"getFinishedTask", [] { Ids(TROV_FAKE_GET_FINISHED_TASKS); },
     [](AllocTest& t, JNIEnv* e) { return List(t, e, ENTRY(getFinishedTask)); }},
    {"setConcurrentTaskCount",
     {},
     [](AllocTest&, JNIEnv* e) -> Call {
         return [=] { return ENTRY(setConcurrentTaskCount)(e, nullptr, 5); };
     }},
    {"setDownloadSpeedLimit",
     {},
     [](AllocTest&, JNIEnv* e) -> Call {
         return [=] { return ENTRY(setDownloadSpeedLimit)(e, nullptr, 9); };
     }},
    {"setUploadSpeedLimit",
     {},
     [](AllocTest&, JNIEnv* e) -> Call { return [=] { return ENTRY(setUploadSpeedLimit)(e, nullptr, 9); }; }},
    {"setUploadSwitch",
     {},
     [](AllocTest&, JNIEnv* e) -> Call { return [=] { return ENTRY(setUploadSwitch)(e, nullptr, 1); }; }},
    {"setDynamicLinkAcceleration",
     {},
     [](AllocTest&, JNIEnv* e) -> Call {
         return [=] { return ENTRY(setDynamicLinkAcceleration)(e, nullptr, JNI_TRUE); };
     }},
};

TEST_P(ZeroAllocations, OnTheWholePath) {
    const ZeroCase& c = GetParam();
    if (c.script) c.script();
    const Call call = c.prepare(*this, env);
    EXPECT_EQ(Allocations(call), 0);
    int engine_calls = 0;
    for (int fn = 0; fn < TROV_FAKE_FN_COUNT; ++fn)
        engine_calls += trov_fake_call_count(static_cast<trov_fake_fn>(fn));
    EXPECT_EQ(engine_calls, 1) << "the whole path ran";
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, ZeroAllocations, ::testing::ValuesIn(kZeroCases),
                         [](const auto& p) { return std::string(p.param.name); });

// --- getTaskInfo: every key, with and without a text stored ---

// What the JSON object and its text cost, per build of the C++ library: the development build's
// (libstdc++, strings of up to 15 bytes kept inline) or the shipped build's (libc++, up to 22).
#if ALLOC_TEST_SHIPPED_LIBRARY
#define BY_BUILD(dev, shipped) shipped
#else
#define BY_BUILD(dev, shipped) dev
#endif

struct InfoCase {
    const char* name;
    const char* key;
    std::string value;  // engine output for the text keys
    int32_t engine_result;
    jint result;
    bool stored;
    long allocations;
};

std::string FourByteCharacters(std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) s += "\xF0\x9F\x98\x80";
    return s;
}

const InfoCase kInfoCases[] = {
    {"url_short", "url", "http://a/b", 0, 0, true, BY_BUILD(6, 5)},
    {"url", "url", "https://example.com/downloads/file-0001.bin", 0, 0, true, BY_BUILD(8, 7)},
    {"save_path_15_bytes", "save_path", "/data/dl/a.bin0", 0, 0, true, BY_BUILD(7, 6)},
    {"save_path_16_bytes", "save_path", "/data/dl/a.bin01", 0, 0, true, BY_BUILD(8, 6)},
    {"save_name_4096_bytes_converted", "save_name",
     std::string(2048, '\0') + std::string(512, 'x') + FourByteCharacters(384), 0, 0, true, BY_BUILD(12, 12)},
    {"traffic", "traffic", "", 0, 0, true, BY_BUILD(10, 9)},
    {"traffic_engine_error", "traffic", "", 7, 7, true, BY_BUILD(10, 9)},
    {"text_key_engine_error", "url", "", 7, 7, false, 0},
    {"unknown_key", "speed", "", 0, DL_ERR_UNSUPPORTED_INFO_KEY, false, 0},
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const ZeroCase& c, std::ostream* os) { *os << c.name; }

class InfoAllocations : public AllocTest, public ::testing::WithParamInterface<InfoCase> {
  protected:
    // Scripts the engine and makes the key and a holder; the holder's value is "value-value".
    Call Prepare(const InfoCase& c) {
        trov_fake_set_result(TROV_FAKE_GET_TASK_INFO, c.engine_result);
        if (!c.value.empty()) Text(TROV_FAKE_GET_TASK_INFO, c.value);
        trov_fake_set_output_length(TROV_FAKE_GET_TASK_INFO, static_cast<int64_t>(c.value.size()));
        const trov_dl_traffic_info traffic{1, 2, 3, UINT64_MAX};
        trov_fake_set_output_traffic(&traffic);
        key = jvm.NewString("key", c.key);
        holder = Holder(kStringSignature);
        return [this] { return ENTRY(getTaskInfo)(env, nullptr, 1, key, holder); };
    }
    bool Stored() const { return jvm.StringField(holder, "value") != "value-value"; }

    jstring key = nullptr;
    jobject holder = nullptr;
};

TEST_P(InfoAllocations, OnlyTheJsonObjectAndItsText) {
    const InfoCase& c = GetParam();
    const Call call = Prepare(c);

    EXPECT_EQ(Allocations(call, c.result), c.allocations);
    EXPECT_EQ(Stored(), c.stored) << "a text was stored";
}

// Each allocation of the call fails in turn, the first to the last: the call returns 9112 with no
// exception pending and the holder untouched (for "traffic" too, whatever the engine said), frees
// all it made, and gives the key's characters back.
TEST_P(InfoAllocations, EachAllocationFailingInTurn) {
    const InfoCase& c = GetParam();
    Call call = Prepare(c);
    const long made = Allocations(call, c.result);
    // A C++ runtime may set up a thread's exception state at the thread's first exception and keep
    // it until the thread ends (the shipped library's does): one failing call beforehand, unjudged.
    call = Prepare(c);
    alloc_count::FailAllocation(1);
    alloc_count::Measure(call);

    for (long n = 1; n <= made; ++n) {
        call = Prepare(c);
        const std::size_t log_before = jvm.Log().size();
        jint rc = -1;
        alloc_count::FailAllocation(n);
        const alloc_count::Counts counts = alloc_count::Measure([&] { rc = call(); });

        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(made) + " failed");
        EXPECT_EQ(counts.failed, 1);
        EXPECT_EQ(rc, DL_ERR_INVALID_ARGUMENT);
        EXPECT_FALSE(Stored());
        EXPECT_EQ(counts.frees, counts.allocations) << "leaked";
        EXPECT_EQ(jvm.PendingException(), "");
        EXPECT_EQ(std::vector<std::string>(jvm.Log().begin() + static_cast<std::ptrdiff_t>(log_before),
                                           jvm.Log().end()),
                  (std::vector<std::string>{"GetStringUTFChars(key)", "ReleaseStringUTFChars(key)"}));
        std::printf("%s: allocation %ld of %ld failed: result %d, holder %s, %ld made and %ld freed\n",
                    c.name, n, made, static_cast<int>(rc), Stored() ? "written" : "kept", counts.allocations,
                    counts.frees);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, InfoAllocations, ::testing::ValuesIn(kInfoCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
