// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// A null required reference argument: 9112 before anything else happens. All other arguments are
// valid objects, so a single JNI call on them would show in the log.
#include "bridge_test.h"

namespace jni_pelorn::testing {
namespace {

struct Args {
    JNIEnv* env;
    jobject init_param;
    jstring text;
    jobject string_holder;
    jobject task_param;
    jobject long_holder;
    jobject task_state;
    jlongArray ids;
    jobject int_holder;
    jstring key;
};

struct NullCase {
    const char* name;
    jint (*call)(const Args&);
};

void PrintTo(const NullCase& c, std::ostream* os) { *os << c.name; }

const NullCase kNullCases[] = {
    {"InitWithoutParam", [](const Args& a) { return JNI_PELORN_ENTRY(init)(a.env, nullptr, nullptr); }},
    {"LoginWithoutHolder",
     [](const Args& a) { return JNI_PELORN_ENTRY(login)(a.env, nullptr, a.text, nullptr); }},
    {"LoginWithNothing",
     [](const Args& a) { return JNI_PELORN_ENTRY(login)(a.env, nullptr, nullptr, nullptr); }},
    {"VersionWithoutHolder",
     [](const Args& a) { return JNI_PELORN_ENTRY(version)(a.env, nullptr, nullptr); }},
    {"CreateWithoutParam",
     [](const Args& a) { return JNI_PELORN_ENTRY(createP2spTask)(a.env, nullptr, nullptr, a.long_holder); }},
    {"CreateWithoutHolder",
     [](const Args& a) { return JNI_PELORN_ENTRY(createP2spTask)(a.env, nullptr, a.task_param, nullptr); }},
    {"CreateWithNothing",
     [](const Args& a) { return JNI_PELORN_ENTRY(createP2spTask)(a.env, nullptr, nullptr, nullptr); }},
    {"TaskStateWithoutState",
     [](const Args& a) { return JNI_PELORN_ENTRY(getTaskState)(a.env, nullptr, 7, nullptr); }},
    {"UnfinishedWithoutHolder",
     [](const Args& a) { return JNI_PELORN_ENTRY(getUnfinishedTask)(a.env, nullptr, a.ids, nullptr); }},
    {"UnfinishedWithNothing",
     [](const Args& a) { return JNI_PELORN_ENTRY(getUnfinishedTask)(a.env, nullptr, nullptr, nullptr); }},
    {"FinishedWithoutHolder",
     [](const Args& a) { return JNI_PELORN_ENTRY(getFinishedTask)(a.env, nullptr, a.ids, nullptr); }},
    {"FinishedWithNothing",
     [](const Args& a) { return JNI_PELORN_ENTRY(getFinishedTask)(a.env, nullptr, nullptr, nullptr); }},
    {"InfoWithoutKey",
     [](const Args& a) {
         return JNI_PELORN_ENTRY(getTaskInfo)(a.env, nullptr, 7, nullptr, a.string_holder);
     }},
    {"InfoWithoutHolder",
     [](const Args& a) { return JNI_PELORN_ENTRY(getTaskInfo)(a.env, nullptr, 7, a.key, nullptr); }},
    {"InfoWithNothing",
     [](const Args& a) { return JNI_PELORN_ENTRY(getTaskInfo)(a.env, nullptr, 7, nullptr, nullptr); }},
};

class NullArgumentTest : public BridgeTest, public ::testing::WithParamInterface<NullCase> {
  protected:
    Args MakeArgs() {
        jobject init_param =
            jvm.NewObject("param", jvm.DefineClass("InitParamClass", {{"appId", kStringSignature},
                                                                      {"appVersion", kStringSignature},
                                                                      {"cfgPath", kStringSignature},
                                                                      {"saveTasks", "I"}}));
        jobject task_param =
            jvm.NewObject("param", jvm.DefineClass("P2spTaskParamClass", {{"savePath", kStringSignature},
                                                                          {"saveName", kStringSignature},
                                                                          {"url", kStringSignature}}));
        jobject task_state =
            jvm.NewObject("state", jvm.DefineClass("TaskStateClass", {{"speed", "J"},
                                                                      {"stateCode", "I"},
                                                                      {"totalSize", "J"},
                                                                      {"downloadedSize", "J"},
                                                                      {"taskErrCode", "I"},
                                                                      {"taskTokenErr", "I"}}));
        return Args{env,
                    init_param,
                    jvm.NewString("text", "hello"),
                    StringHolder(),
                    task_param,
                    Holder("LongHolderClass", "J"),
                    task_state,
                    jvm.NewLongArray("ids", {1, 2, 3}),
                    Holder("IntHolderClass", "I"),
                    jvm.NewString("key", "url")};
    }
};

TEST_P(NullArgumentTest, Returns9112WithoutAnyJniOrEngineCall) {
    const Args args = MakeArgs();
    EXPECT_EQ(GetParam().call(args), DL_ERR_INVALID_ARGUMENT);
    EXPECT_THAT(jvm.Log(), IsEmpty());
    EXPECT_EQ(EngineCalls(), 0);
    EXPECT_EQ(jvm.PendingException(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryReferenceEntryPoint, NullArgumentTest, ::testing::ValuesIn(kNullCases),
                         [](const ::testing::TestParamInfo<NullCase>& p) { return p.param.name; });

}  // namespace
}  // namespace jni_pelorn::testing
