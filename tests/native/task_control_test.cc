// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// createP2spTask through the fake JVM. startTask, stopTask and deleteTask make no JNI call and are
// covered with the other scalar entry points.
#include <cstdint>
#include <map>
#include <string>

#include "bridge_test.h"

namespace jni_pelorn::testing {
namespace {

const std::vector<fake_jni::FieldSpec> kTaskParamFields = {
    {"savePath", kStringSignature}, {"saveName", kStringSignature}, {"url", kStringSignature}};

class CreateTaskTest : public BridgeTest {
  protected:
    void SetUp() override {
        BridgeTest::SetUp();
        jvm.SetField(holder, "value", jlong{42});
    }

    jobject MakeParam(const std::vector<fake_jni::FieldSpec>& fields = kTaskParamFields) {
        jobject param = jvm.NewObject("param", jvm.DefineClass("P2spTaskParamClass", fields));
        for (const auto& field : fields) {
            if (field.signature != kStringSignature) continue;
            strings[field.name] = jvm.NewString(field.name + "Str", field.name + "-value");
            jvm.SetField(param, field.name, strings[field.name]);
        }
        return param;
    }

    jobject holder = Holder("LongHolderClass", "J");
    std::map<std::string, jstring> strings;  // by field name
};

Log CreateLog(const std::string& id) {
    return {
        "GetObjectClass(param)",
        "GetFieldID(P2spTaskParamClass,savePath,Ljava/lang/String;)",
        "GetObjectField(param,savePath)",
        "GetFieldID(P2spTaskParamClass,saveName,Ljava/lang/String;)",
        "GetObjectField(param,saveName)",
        "GetFieldID(P2spTaskParamClass,url,Ljava/lang/String;)",
        "GetObjectField(param,url)",
        "GetStringUTFChars(savePathStr)",
        "GetStringUTFChars(saveNameStr)",
        "GetStringUTFChars(urlStr)",
        "GetObjectClass(holder)",
        "GetFieldID(LongHolderClass,value,J)",
        "SetLongField(holder,value," + id + ")",
        "ReleaseStringUTFChars(savePathStr)",
        "ReleaseStringUTFChars(saveNameStr)",
        "ReleaseStringUTFChars(urlStr)",
        "DeleteLocalRef(savePathStr)",
        "DeleteLocalRef(saveNameStr)",
        "DeleteLocalRef(urlStr)",
        "DeleteLocalRef(P2spTaskParamClass)",
    };
}

TEST_F(CreateTaskTest, HandsTheStringsOverAndStoresTheEnginesId) {
    trov_fake_set_output_task_id(77);

    EXPECT_EQ(JNI_PELORN_ENTRY(createP2spTask)(env, nullptr, MakeParam(), holder), 0);

    EXPECT_EQ(jvm.Log(), CreateLog("77"));
    EXPECT_EQ(trov_fake_call_count(TROV_FAKE_CREATE_P2SP_TASK), 1);
    EXPECT_EQ(EngineString(TROV_FAKE_CREATE_P2SP_TASK, 0), "savePath-value");
    EXPECT_EQ(EngineString(TROV_FAKE_CREATE_P2SP_TASK, 1), "saveName-value");
    EXPECT_EQ(EngineString(TROV_FAKE_CREATE_P2SP_TASK, 2), "url-value");
    EXPECT_EQ(trov_fake_last_area_zeroed(TROV_FAKE_CREATE_P2SP_TASK), 1) << "the id variable starts at 0";
    EXPECT_EQ(jvm.LongField(holder, "value"), 77);
    EXPECT_THAT(jvm.LiveLocalRefs(), ElementsAre("LongHolderClass"));
    EXPECT_THAT(jvm.DeletedLocalRefs(),
                ElementsAre("savePathStr", "saveNameStr", "urlStr", "P2spTaskParamClass"));
}

TEST_F(CreateTaskTest, TheIdCrossesBitForBit) {
    jobject param = MakeParam();
    for (const int64_t id : {INT64_MIN, int64_t{-1}, INT64_MAX}) {
        trov_fake_set_output_task_id(id);
        EXPECT_EQ(JNI_PELORN_ENTRY(createP2spTask)(env, nullptr, param, holder), 0);
        EXPECT_EQ(jvm.LongField(holder, "value"), id);
    }
}

TEST_F(CreateTaskTest, EngineFailureWithoutAnIdWritesZero) {
    trov_fake_set_result(TROV_FAKE_CREATE_P2SP_TASK, -8);

    EXPECT_EQ(JNI_PELORN_ENTRY(createP2spTask)(env, nullptr, MakeParam(), holder), -8);

    EXPECT_EQ(jvm.Log(), CreateLog("0"));
    EXPECT_EQ(jvm.LongField(holder, "value"), 0) << "Java's 42 is overwritten";
}

TEST_F(CreateTaskTest, EngineFailureAfterWritingAnIdWritesThatId) {
    trov_fake_set_result(TROV_FAKE_CREATE_P2SP_TASK, 5);
    trov_fake_set_output_task_id(-9);

    EXPECT_EQ(JNI_PELORN_ENTRY(createP2spTask)(env, nullptr, MakeParam(), holder), 5);

    EXPECT_EQ(jvm.LongField(holder, "value"), -9);
}

TEST_F(CreateTaskTest, NullStringsReachTheEngineAsNullAndNothingIsReleasedForThem) {
    jobject param = MakeParam();
    for (const char* field : {"savePath", "saveName", "url"}) jvm.SetField(param, field, jstring{nullptr});

    EXPECT_EQ(JNI_PELORN_ENTRY(createP2spTask)(env, nullptr, param, holder), 0);

    for (int i = 0; i < 3; ++i) EXPECT_EQ(EngineString(TROV_FAKE_CREATE_P2SP_TASK, i), std::nullopt) << i;
    EXPECT_EQ(jvm.Log(), (Log{
                             "GetObjectClass(param)",
                             "GetFieldID(P2spTaskParamClass,savePath,Ljava/lang/String;)",
                             "GetObjectField(param,savePath)",
                             "GetFieldID(P2spTaskParamClass,saveName,Ljava/lang/String;)",
                             "GetObjectField(param,saveName)",
                             "GetFieldID(P2spTaskParamClass,url,Ljava/lang/String;)",
                             "GetObjectField(param,url)",
                             "GetObjectClass(holder)",
                             "GetFieldID(LongHolderClass,value,J)",
                             "SetLongField(holder,value,0)",
                             "DeleteLocalRef(null)",
                             "DeleteLocalRef(null)",
                             "DeleteLocalRef(null)",
                             "DeleteLocalRef(P2spTaskParamClass)",
                         }));
}

TEST_F(CreateTaskTest, SaveNameReachesTheEngineAsTheJvmsModifiedUtf8) {
    jobject param = MakeParam();
    const std::string name =
        "a\xC0\x80"
        "b\xED\xA0\xBD\xED\xB8\x80";  // U+0000, U+1F600
    jvm.SetField(param, "saveName", jvm.NewString("saveNameStr", name));

    EXPECT_EQ(JNI_PELORN_ENTRY(createP2spTask)(env, nullptr, param, holder), 0);

    EXPECT_EQ(EngineString(TROV_FAKE_CREATE_P2SP_TASK, 1), name);
}

// Before the engine: stop, give back what was taken, leave the exception pending, 9112, holder
// untouched.
TEST_F(CreateTaskTest, NoParamClass) {
    jobject param = MakeParam();
    jvm.FailObjectClass(param);

    EXPECT_EQ(JNI_PELORN_ENTRY(createP2spTask)(env, nullptr, param, holder), DL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(jvm.Log(), Log{"GetObjectClass(param)"});
    EXPECT_EQ(trov_fake_call_count(TROV_FAKE_CREATE_P2SP_TASK), 0);
    EXPECT_EQ(jvm.PendingException(), fake_jni::kOutOfMemoryError);
    EXPECT_EQ(jvm.LongField(holder, "value"), 42);
}

TEST_F(CreateTaskTest, NoSaveNameField) {
    jobject param = MakeParam({{"savePath", kStringSignature}, {"url", kStringSignature}});

    EXPECT_EQ(JNI_PELORN_ENTRY(createP2spTask)(env, nullptr, param, holder), DL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(
        jvm.Log(),
        (Log{"GetObjectClass(param)", "GetFieldID(P2spTaskParamClass,savePath,Ljava/lang/String;)",
             "GetObjectField(param,savePath)", "GetFieldID(P2spTaskParamClass,saveName,Ljava/lang/String;)",
             "DeleteLocalRef(savePathStr)", "DeleteLocalRef(P2spTaskParamClass)"}));
    EXPECT_EQ(trov_fake_call_count(TROV_FAKE_CREATE_P2SP_TASK), 0);
    EXPECT_EQ(jvm.PendingException(), fake_jni::kNoSuchFieldError);
    EXPECT_EQ(jvm.LongField(holder, "value"), 42);
    EXPECT_THAT(jvm.LiveLocalRefs(), IsEmpty());
}

TEST_F(CreateTaskTest, NoCharsOfSaveName) {
    jobject param = MakeParam();
    jvm.FailStringChars(strings["saveName"]);

    EXPECT_EQ(JNI_PELORN_ENTRY(createP2spTask)(env, nullptr, param, holder), DL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(jvm.Log(), (Log{
                             "GetObjectClass(param)",
                             "GetFieldID(P2spTaskParamClass,savePath,Ljava/lang/String;)",
                             "GetObjectField(param,savePath)",
                             "GetFieldID(P2spTaskParamClass,saveName,Ljava/lang/String;)",
                             "GetObjectField(param,saveName)",
                             "GetFieldID(P2spTaskParamClass,url,Ljava/lang/String;)",
                             "GetObjectField(param,url)",
                             "GetStringUTFChars(savePathStr)",
                             "GetStringUTFChars(saveNameStr)",
                             "ReleaseStringUTFChars(savePathStr)",
                             "DeleteLocalRef(savePathStr)",
                             "DeleteLocalRef(saveNameStr)",
                             "DeleteLocalRef(urlStr)",
                             "DeleteLocalRef(P2spTaskParamClass)",
                         }));
    EXPECT_EQ(trov_fake_call_count(TROV_FAKE_CREATE_P2SP_TASK), 0);
    EXPECT_EQ(jvm.PendingException(), fake_jni::kOutOfMemoryError);
    EXPECT_EQ(jvm.LongField(holder, "value"), 42);
}

// After the engine: the holder cannot be written; everything is still given back, and the result is
// 9112 although the engine was called.
Log CreateLogUpToHolder(const Log& holder_calls) {
    Log log = CreateLog("0");
    log.erase(log.begin() + 10, log.begin() + 13);
    log.insert(log.begin() + 10, holder_calls.begin(), holder_calls.end());
    return log;
}

TEST_F(CreateTaskTest, NoHolderClass) {
    jvm.FailObjectClass(holder);

    EXPECT_EQ(JNI_PELORN_ENTRY(createP2spTask)(env, nullptr, MakeParam(), holder), DL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(jvm.Log(), CreateLogUpToHolder({"GetObjectClass(holder)"}));
    EXPECT_EQ(trov_fake_call_count(TROV_FAKE_CREATE_P2SP_TASK), 1);
    EXPECT_EQ(jvm.PendingException(), fake_jni::kOutOfMemoryError);
    EXPECT_EQ(jvm.LongField(holder, "value"), 42);
}

TEST_F(CreateTaskTest, HolderWithoutALongValue) {
    jobject int_holder = Holder("IntHolderClass", "I");

    EXPECT_EQ(JNI_PELORN_ENTRY(createP2spTask)(env, nullptr, MakeParam(), int_holder),
              DL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(jvm.Log(),
              CreateLogUpToHolder({"GetObjectClass(holder)", "GetFieldID(IntHolderClass,value,J)"}));
    EXPECT_EQ(jvm.PendingException(), fake_jni::kNoSuchFieldError);
    EXPECT_THAT(jvm.LiveLocalRefs(), ElementsAre("IntHolderClass"));
}

}  // namespace
}  // namespace jni_pelorn::testing
