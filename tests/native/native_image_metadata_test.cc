// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The native-image metadata the API jar carries against the library's own field lookups. A native
// image lets native code reach only the fields its metadata makes JNI-accessible: a lookup missing
// from the file fails with NoSuchFieldError in an image (and nowhere else), and a field the library no
// longer looks up stays registered for nothing. So every entry point runs through the fake JVM, whose
// classes carry the API's own names, and the fields its GetFieldID calls name are compared with the
// file's both ways.
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "bridge_test.h"

namespace jni_pelorn::testing {
namespace {

// Class name -> field names.
using Fields = std::map<std::string, std::set<std::string>>;

constexpr char kPackage[] = "com.morvex.open.dlsdk.";

// The API's classes as Java declares them, for the fake JVM's world.
const std::map<std::string, std::vector<fake_jni::FieldSpec>> kApiClasses = {
    {"InitParam",
     {{"appId", kStringSignature},
      {"appVersion", kStringSignature},
      {"cfgPath", kStringSignature},
      {"saveTasks", "I"}}},
    {"P2spTaskParam",
     {{"savePath", kStringSignature}, {"saveName", kStringSignature}, {"url", kStringSignature}}},
    {"TaskState",
     {{"speed", "J"},
      {"stateCode", "I"},
      {"totalSize", "J"},
      {"downloadedSize", "J"},
      {"taskErrCode", "I"},
      {"taskTokenErr", "I"}}},
    {"StringHolder", {{"value", kStringSignature}}},
    {"IntHolder", {{"value", "I"}}},
    {"LongHolder", {{"value", "J"}}},
};

std::string Listed(const Fields& fields) {
    std::string text;
    for (const auto& [cls, names] : fields)
        for (const auto& name : names) text += "\n  " + cls + "." + name;
    return text;
}

// What is in a and not in b.
Fields Minus(const Fields& a, const Fields& b) {
    Fields out;
    for (const auto& [cls, names] : a) {
        const auto other = b.find(cls);
        for (const auto& name : names)
            if (other == b.end() || other->second.count(name) == 0) out[cls].insert(name);
    }
    return out;
}

// An object of the API's class SIMPLE_NAME, its String fields set.
jobject New(fake_jni::FakeJvm& jvm, const std::string& simple_name, const std::string& label) {
    const std::vector<fake_jni::FieldSpec>& fields = kApiClasses.at(simple_name);
    jobject obj = jvm.NewObject(label, jvm.DefineClass(kPackage + simple_name, fields));
    for (const auto& field : fields)
        if (field.signature == kStringSignature)
            jvm.SetField(obj, field.name, jvm.NewString(label + "." + field.name, "x"));
    return obj;
}

class NativeImageMetadataTest : public ::testing::Test {
  protected:
    // The engine answers success and hands out something to write back for each call.
    void SetUp() override {
        trov_fake_begin();
        static const char kText[] = "text";
        trov_fake_set_output_bytes(TROV_FAKE_VERSION, kText, sizeof kText - 1);
        trov_fake_set_output_length(TROV_FAKE_VERSION, sizeof kText - 1);
        trov_fake_set_output_bytes(TROV_FAKE_LOGIN, kText, sizeof kText - 1);
        trov_fake_set_output_bytes(TROV_FAKE_GET_TASK_INFO, kText, sizeof kText - 1);
        trov_fake_set_output_length(TROV_FAKE_GET_TASK_INFO, sizeof kText - 1);
        trov_fake_set_output_task_id(7);
        const trov_dl_task_state state{};
        trov_fake_set_output_state(&state);
        const trov_dl_traffic_info traffic{};
        trov_fake_set_output_traffic(&traffic);
        const int64_t ids[] = {7};
        for (trov_fake_fn fn : {TROV_FAKE_GET_UNFINISHED_TASKS, TROV_FAKE_GET_FINISHED_TASKS}) {
            trov_fake_set_output_length(fn, 1);
            trov_fake_set_output_ids(fn, ids, 1);
        }
    }
    void TearDown() override { trov_fake_end(); }

    // One call in a fake JVM of its own, whose JNI calls are kept: a failed lookup leaves its
    // exception pending there, and spoils no other call.
    template <typename Call>
    void Run(const std::string& what, Call call) {
        fake_jni::FakeJvm jvm;
        EXPECT_EQ(call(jvm, jvm.env()), 0) << what << " " << jvm.PendingException();
        EXPECT_THAT(jvm.Violations(), IsEmpty()) << what;
        log_.insert(log_.end(), jvm.Log().begin(), jvm.Log().end());
    }

    // Every entry point, on the paths that reach the engine and write back what it answered.
    void CallEveryEntryPoint() {
        using fake_jni::FakeJvm;
        Run("init", [](FakeJvm& jvm, JNIEnv* env) {
            return JNI_PELORN_ENTRY(init)(env, nullptr, New(jvm, "InitParam", "initParam"));
        });
        Run("uninit", [](FakeJvm&, JNIEnv* env) { return JNI_PELORN_ENTRY(uninit)(env, nullptr); });
        Run("login", [](FakeJvm& jvm, JNIEnv* env) {
            return JNI_PELORN_ENTRY(login)(env, nullptr, jvm.NewString("user", "u"),
                                           New(jvm, "StringHolder", "answer"));
        });
        Run("version", [](FakeJvm& jvm, JNIEnv* env) {
            return JNI_PELORN_ENTRY(version)(env, nullptr, New(jvm, "StringHolder", "version"));
        });
        Run("createP2spTask", [](FakeJvm& jvm, JNIEnv* env) {
            return JNI_PELORN_ENTRY(createP2spTask)(env, nullptr, New(jvm, "P2spTaskParam", "taskParam"),
                                                    New(jvm, "LongHolder", "taskId"));
        });
        Run("startTask", [](FakeJvm&, JNIEnv* env) { return JNI_PELORN_ENTRY(startTask)(env, nullptr, 7); });
        Run("stopTask", [](FakeJvm&, JNIEnv* env) { return JNI_PELORN_ENTRY(stopTask)(env, nullptr, 7); });
        Run("deleteTask",
            [](FakeJvm&, JNIEnv* env) { return JNI_PELORN_ENTRY(deleteTask)(env, nullptr, 7, JNI_TRUE); });
        Run("getTaskState", [](FakeJvm& jvm, JNIEnv* env) {
            return JNI_PELORN_ENTRY(getTaskState)(env, nullptr, 7, New(jvm, "TaskState", "state"));
        });
        for (const std::string key : {"url", "traffic"}) {
            Run("getTaskInfo " + key, [&key](FakeJvm& jvm, JNIEnv* env) {
                return JNI_PELORN_ENTRY(getTaskInfo)(env, nullptr, 7, jvm.NewString("key", key),
                                                     New(jvm, "StringHolder", "info"));
            });
        }
        for (auto list : {&JNI_PELORN_ENTRY(getUnfinishedTask), &JNI_PELORN_ENTRY(getFinishedTask)}) {
            Run("list, count only", [list](FakeJvm& jvm, JNIEnv* env) {
                return list(env, nullptr, nullptr, New(jvm, "IntHolder", "count"));
            });
            Run("list of ids", [list](FakeJvm& jvm, JNIEnv* env) {
                return list(env, nullptr, jvm.NewLongArray("ids", {0}), New(jvm, "IntHolder", "count"));
            });
        }
        Run("setConcurrentTaskCount",
            [](FakeJvm&, JNIEnv* env) { return JNI_PELORN_ENTRY(setConcurrentTaskCount)(env, nullptr, 1); });
        Run("setDownloadSpeedLimit",
            [](FakeJvm&, JNIEnv* env) { return JNI_PELORN_ENTRY(setDownloadSpeedLimit)(env, nullptr, 1); });
        Run("setUploadSpeedLimit",
            [](FakeJvm&, JNIEnv* env) { return JNI_PELORN_ENTRY(setUploadSpeedLimit)(env, nullptr, 1); });
        Run("setUploadSwitch",
            [](FakeJvm&, JNIEnv* env) { return JNI_PELORN_ENTRY(setUploadSwitch)(env, nullptr, 1); });
        Run("setDynamicLinkAcceleration", [](FakeJvm&, JNIEnv* env) {
            return JNI_PELORN_ENTRY(setDynamicLinkAcceleration)(env, nullptr, JNI_TRUE);
        });
        for (int fn = 0; fn < TROV_FAKE_FN_COUNT; ++fn)
            EXPECT_GE(trov_fake_call_count(static_cast<trov_fake_fn>(fn)), 1)
                << "engine function " << fn << " not reached";
    }

    // The fields the library looked up, by the class it looked them up on, as the fake JVM recorded.
    Fields LookedUp() const {
        static const std::regex kLookup(R"(GetFieldID\(([^,]+),([^,]+),.*\))");
        Fields out;
        std::smatch m;
        for (const std::string& line : log_)
            if (std::regex_match(line, m, kLookup)) out[m[1]].insert(m[2]);
        return out;
    }

    // The fields the metadata file makes JNI-accessible; what else it says of JNI, as failures.
    static Fields Registered() {
        std::ifstream in(JNI_PELORN_NATIVE_IMAGE_METADATA);
        EXPECT_TRUE(in) << "cannot read " << JNI_PELORN_NATIVE_IMAGE_METADATA;
        const nlohmann::json file = nlohmann::json::parse(in);
        EXPECT_FALSE(file.contains("jni")) << "JNI access is said by \"jniAccessible\" in \"reflection\"";
        Fields out;
        for (const auto& entry : file.value("reflection", nlohmann::json::array())) {
            const std::string type = entry.at("type");
            EXPECT_EQ(entry.value("jniAccessible", false), true) << type << " is not JNI-accessible";
            EXPECT_EQ(out.count(type), 0u) << type << " has two entries";
            auto& names = out[type];
            for (const auto& field : entry.value("fields", nlohmann::json::array())) {
                EXPECT_EQ(field.size(), 1u) << type << ": " << field.dump() << " says more than its name";
                EXPECT_TRUE(names.insert(field.at("name").get<std::string>()).second)
                    << type << "." << field.at("name") << " is listed twice";
            }
        }
        return out;
    }

    std::vector<std::string> log_;  // the JNI calls of every call, in order
};

TEST_F(NativeImageMetadataTest, RegistersExactlyTheFieldsTheLibraryLooksUp) {
    CallEveryEntryPoint();
    const Fields looked_up = LookedUp();
    const Fields registered = Registered();

    ASSERT_FALSE(looked_up.empty()) << "no GetFieldID recorded";
    EXPECT_THAT(Listed(Minus(looked_up, registered)), IsEmpty())
        << "looked up by the library but not JNI-accessible in " << JNI_PELORN_NATIVE_IMAGE_METADATA
        << ": in a native image these lookups fail with NoSuchFieldError";
    EXPECT_THAT(Listed(Minus(registered, looked_up)), IsEmpty())
        << "JNI-accessible in " << JNI_PELORN_NATIVE_IMAGE_METADATA << " but looked up by no entry point";
}

}  // namespace
}  // namespace jni_pelorn::testing
