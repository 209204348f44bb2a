// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The demo's sequence of calls (java/demo), through the fake JVM against the simulated engine on a
// clock that moves only when the test says so: every entry point once or more, with the objects a
// Java caller passes, and what comes back at each step.
#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "bridge_test.h"

namespace jni_pelorn::testing {
namespace {

constexpr jint kFinished = 3;
constexpr char kUrl[] = "https://downloads.example.com/media/sample-video.mp4";
constexpr char kWorkDir[] = "/tmp/trov-demo";

class DemoSequenceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        trov_fake_end();  // the simulated engine
        trov_fake_sim_manual_clock(1);
        trov_dl_uninit();  // whatever an earlier test left running
    }

    void TearDown() override {
        EXPECT_THAT(jvm.Violations(), IsEmpty()) << "the JVM would not forgive these";
        EXPECT_THAT(jvm.UnreleasedStringChars(), IsEmpty()) << "characters never released";
        EXPECT_THAT(jvm.UnreleasedArrayElements(), IsEmpty()) << "array elements never released";
        trov_dl_uninit();
        trov_fake_sim_manual_clock(0);
    }

    jobject Object(const std::string& label, const std::string& class_name,
                   const std::vector<fake_jni::FieldSpec>& fields) {
        return jvm.NewObject(label, jvm.DefineClass(class_name, fields));
    }
    jobject StringHolder(const std::string& label) {
        return Object(label, "StringHolder", {{"value", kStringSignature}});
    }
    std::string Text(jobject holder) { return jvm.StringField(holder, "value").value_or("<null>"); }

    fake_jni::FakeJvm jvm;
    JNIEnv* const env = jvm.env();
};

// The members of getTaskInfo's "traffic" text, by name.
std::map<std::string, int64_t> Counters(const std::string& json) {
    std::map<std::string, int64_t> out;
    static const std::regex kMember("\"([a-z0-9_]+)\":([0-9]+)");
    for (std::sregex_iterator it(json.begin(), json.end(), kMember), end; it != end; ++it) {
        out[(*it)[1]] = std::stoll((*it)[2]);
    }
    return out;
}

TEST_F(DemoSequenceTest, DownloadsOneFileFromInitToUninit) {
    jobject version = StringHolder("version");
    ASSERT_EQ(JNI_PELORN_ENTRY(version)(env, nullptr, version), 0);
    EXPECT_EQ(Text(version), "pelorn-standin 1.0.0");

    jobject init_param = Object("initParam", "InitParam",
                                {{"appId", kStringSignature},
                                 {"appVersion", kStringSignature},
                                 {"cfgPath", kStringSignature},
                                 {"saveTasks", "I"}});
    jvm.SetField(init_param, "appId", jvm.NewString("appId", "com.morvex.demo"));
    jvm.SetField(init_param, "appVersion", jvm.NewString("appVersion", "1.0.0"));
    jvm.SetField(init_param, "cfgPath", jvm.NewString("cfgPath", std::string(kWorkDir) + "/pelorn.cfg"));
    ASSERT_EQ(JNI_PELORN_ENTRY(init)(env, nullptr, init_param), 0);

    jobject answer = StringHolder("answer");
    EXPECT_EQ(JNI_PELORN_ENTRY(login)(env, nullptr, jvm.NewString("user", "demo-user"), answer), 0);
    EXPECT_EQ(Text(answer), "welcome demo-user");

    EXPECT_EQ(JNI_PELORN_ENTRY(setConcurrentTaskCount)(env, nullptr, 3), 0);
    EXPECT_EQ(JNI_PELORN_ENTRY(setDownloadSpeedLimit)(env, nullptr, 12288), 0);
    EXPECT_EQ(JNI_PELORN_ENTRY(setUploadSpeedLimit)(env, nullptr, 1024), 0);
    EXPECT_EQ(JNI_PELORN_ENTRY(setUploadSwitch)(env, nullptr, 1), 0);
    EXPECT_EQ(JNI_PELORN_ENTRY(setDynamicLinkAcceleration)(env, nullptr, JNI_TRUE), 0);

    jobject task_param =
        Object("taskParam", "P2spTaskParam",
               {{"savePath", kStringSignature}, {"saveName", kStringSignature}, {"url", kStringSignature}});
    jvm.SetField(task_param, "savePath", jvm.NewString("savePath", kWorkDir));
    jvm.SetField(task_param, "saveName", jvm.NewString("saveName", "sample-video.mp4"));
    jvm.SetField(task_param, "url", jvm.NewString("url", kUrl));
    jobject task_id = Object("taskId", "LongHolder", {{"value", "J"}});
    ASSERT_EQ(JNI_PELORN_ENTRY(createP2spTask)(env, nullptr, task_param, task_id), 0);
    const jlong id = jvm.LongField(task_id, "value");
    EXPECT_NE(id, 0);
    ASSERT_EQ(JNI_PELORN_ENTRY(startTask)(env, nullptr, id), 0);

    // Polled every 100 ms of the engine's clock, as the demo does; 12 MiB/s at most.
    jobject state = Object("state", "TaskState",
                           {{"speed", "J"},
                            {"stateCode", "I"},
                            {"totalSize", "J"},
                            {"downloadedSize", "J"},
                            {"taskErrCode", "I"},
                            {"taskTokenErr", "I"}});
    jlong last_downloaded = 0;
    int polls = 0;
    for (; polls < 150; ++polls) {
        ASSERT_EQ(JNI_PELORN_ENTRY(getTaskState)(env, nullptr, id, state), 0);
        const jlong downloaded = jvm.LongField(state, "downloadedSize");
        EXPECT_GE(downloaded, last_downloaded);
        EXPECT_LE(jvm.LongField(state, "speed"), 12288 * 1024);
        last_downloaded = downloaded;
        if (jvm.IntField(state, "stateCode") == kFinished) break;
        trov_fake_sim_advance_ms(100);
    }
    ASSERT_EQ(jvm.IntField(state, "stateCode"), kFinished) << "not finished after " << polls << " polls";
    const jlong total = jvm.LongField(state, "totalSize");
    EXPECT_EQ(last_downloaded, total);
    EXPECT_GE(total, jlong{32} << 20);
    EXPECT_GT(polls, 20);  // 32 MiB and more at 12 MiB/s take over two seconds
    EXPECT_EQ(jvm.IntField(state, "taskErrCode"), 0);

    const std::map<std::string, std::string> texts = {
        {"url", std::string(R"({"url":")") + kUrl + R"("})"},
        {"save_path", std::string(R"({"save_path":")") + kWorkDir + R"("})"},
        {"save_name", R"({"save_name":"sample-video.mp4"})"},
    };
    for (const auto& [key, text] : texts) {
        jobject info = StringHolder("info");
        EXPECT_EQ(JNI_PELORN_ENTRY(getTaskInfo)(env, nullptr, id, jvm.NewString("key", key), info), 0) << key;
        EXPECT_EQ(Text(info), text) << key;
    }
    jobject traffic = StringHolder("traffic");
    EXPECT_EQ(JNI_PELORN_ENTRY(getTaskInfo)(env, nullptr, id, jvm.NewString("key", "traffic"), traffic), 0);
    const std::map<std::string, int64_t> counters = Counters(Text(traffic));
    ASSERT_EQ(counters.size(), 4u) << Text(traffic);
    int64_t sum = 0;
    for (const auto& [name, value] : counters) sum += value;
    EXPECT_EQ(sum, total) << Text(traffic);
    EXPECT_GT(counters.at("dcdn_size"), 0) << "dynamic link acceleration is on";

    jobject count = Object("count", "IntHolder", {{"value", "I"}});
    ASSERT_EQ(JNI_PELORN_ENTRY(getFinishedTask)(env, nullptr, nullptr, count), 0);
    const jint finished = jvm.IntField(count, "value");
    ASSERT_GE(finished, 1);
    jlongArray ids = jvm.NewLongArray("ids", std::vector<jlong>(static_cast<size_t>(finished), 0));
    ASSERT_EQ(JNI_PELORN_ENTRY(getFinishedTask)(env, nullptr, ids, count), 0);
    EXPECT_THAT(jvm.LongArray(ids), ::testing::Contains(id));
    ASSERT_EQ(JNI_PELORN_ENTRY(getUnfinishedTask)(env, nullptr, nullptr, count), 0);
    EXPECT_EQ(jvm.IntField(count, "value"), 0);

    EXPECT_EQ(JNI_PELORN_ENTRY(deleteTask)(env, nullptr, id, JNI_TRUE), 0);
    EXPECT_EQ(JNI_PELORN_ENTRY(uninit)(env, nullptr), 0);
}

}  // namespace
}  // namespace jni_pelorn::testing
