// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// init, login and version through the fake JVM: the JNI calls in order, what the engine receives,
// what reaches Java, what is given back and what is left to the JVM.
#include <climits>
#include <map>
#include <string>

#include "bridge_test.h"

namespace jni_pelorn::testing {
namespace {

// --- init ---

const std::vector<fake_jni::FieldSpec> kInitParamFields = {{"appId", kStringSignature},
                                                           {"appVersion", kStringSignature},
                                                           {"cfgPath", kStringSignature},
                                                           {"saveTasks", "I"}};

class InitTest : public BridgeTest {
  protected:
    // An InitParam of a class with these fields; each String field holds a string labelled
    // "<field>Str" whose bytes are "<field>-value".
    jobject MakeParam(const std::vector<fake_jni::FieldSpec>& fields = kInitParamFields) {
        jobject param = jvm.NewObject("param", jvm.DefineClass("InitParamClass", fields));
        for (const auto& field : fields) {
            if (field.signature == kStringSignature) {
                strings[field.name] = jvm.NewString(field.name + "Str", field.name + "-value");
                jvm.SetField(param, field.name, strings[field.name]);
            }
        }
        return param;
    }

    std::map<std::string, jstring> strings;  // by field name
};

const Log kInitLog = {
    "GetObjectClass(param)",
    "GetFieldID(InitParamClass,appId,Ljava/lang/String;)",
    "GetObjectField(param,appId)",
    "GetFieldID(InitParamClass,appVersion,Ljava/lang/String;)",
    "GetObjectField(param,appVersion)",
    "GetFieldID(InitParamClass,cfgPath,Ljava/lang/String;)",
    "GetObjectField(param,cfgPath)",
    "GetStringUTFChars(appIdStr)",
    "GetStringUTFChars(appVersionStr)",
    "GetStringUTFChars(cfgPathStr)",
    "GetFieldID(InitParamClass,saveTasks,I)",
    "GetIntField(param,saveTasks)",
    "ReleaseStringUTFChars(appIdStr)",
    "ReleaseStringUTFChars(appVersionStr)",
    "ReleaseStringUTFChars(cfgPathStr)",
    "DeleteLocalRef(appIdStr)",
    "DeleteLocalRef(appVersionStr)",
    "DeleteLocalRef(cfgPathStr)",
    "DeleteLocalRef(InitParamClass)",
};

TEST_F(InitTest, ReadsTheParamCallsTheEngineAndGivesEverythingBackInOrder) {
    jobject param = MakeParam();
    jvm.SetField(param, "saveTasks", jint{1});

    EXPECT_EQ(JNI_PELORN_ENTRY(init)(env, nullptr, param), 0);

    EXPECT_EQ(jvm.Log(), kInitLog);
    EXPECT_EQ(trov_fake_call_count(TROV_FAKE_INIT), 1);
    EXPECT_EQ(EngineString(TROV_FAKE_INIT, 0), "appId-value");
    EXPECT_EQ(EngineString(TROV_FAKE_INIT, 1), "appVersion-value");
    EXPECT_EQ(EngineString(TROV_FAKE_INIT, 2), "cfgPath-value");
    EXPECT_EQ(trov_fake_last_int(TROV_FAKE_INIT), 1);
    EXPECT_THAT(jvm.LiveLocalRefs(), IsEmpty());
    EXPECT_THAT(jvm.DeletedLocalRefs(),
                ElementsAre("appIdStr", "appVersionStr", "cfgPathStr", "InitParamClass"));
}

TEST_F(InitTest, EngineFailureIsReturnedWithEverythingGivenBackAsOnSuccess) {
    trov_fake_set_result(TROV_FAKE_INIT, -42);

    EXPECT_EQ(JNI_PELORN_ENTRY(init)(env, nullptr, MakeParam()), -42);

    EXPECT_EQ(jvm.Log(), kInitLog);
    EXPECT_THAT(jvm.LiveLocalRefs(), IsEmpty());
}

TEST_F(InitTest, SaveTasksBecomesZeroOrOne) {
    jobject param = MakeParam();
    for (const auto& [java, engine] : std::vector<std::pair<jint, int64_t>>{
             {0, 0}, {1, 1}, {2, 1}, {-1, 1}, {INT_MIN, 1}, {INT_MAX, 1}, {256, 1}}) {
        jvm.SetField(param, "saveTasks", java);
        EXPECT_EQ(JNI_PELORN_ENTRY(init)(env, nullptr, param), 0);
        EXPECT_EQ(trov_fake_last_int(TROV_FAKE_INIT), engine) << "saveTasks " << java;
    }
}

TEST_F(InitTest, NullStringFieldsReachTheEngineAsNullAndTheirNullRefsAreStillDeleted) {
    jobject param = MakeParam();
    jvm.SetField(param, "appId", jstring{nullptr});
    jvm.SetField(param, "cfgPath", jstring{nullptr});

    EXPECT_EQ(JNI_PELORN_ENTRY(init)(env, nullptr, param), 0);

    EXPECT_EQ(EngineString(TROV_FAKE_INIT, 0), std::nullopt);
    EXPECT_EQ(EngineString(TROV_FAKE_INIT, 1), "appVersion-value");
    EXPECT_EQ(EngineString(TROV_FAKE_INIT, 2), std::nullopt);
    EXPECT_EQ(jvm.Log(), (Log{
                             "GetObjectClass(param)",
                             "GetFieldID(InitParamClass,appId,Ljava/lang/String;)",
                             "GetObjectField(param,appId)",
                             "GetFieldID(InitParamClass,appVersion,Ljava/lang/String;)",
                             "GetObjectField(param,appVersion)",
                             "GetFieldID(InitParamClass,cfgPath,Ljava/lang/String;)",
                             "GetObjectField(param,cfgPath)",
                             "GetStringUTFChars(appVersionStr)",
                             "GetFieldID(InitParamClass,saveTasks,I)",
                             "GetIntField(param,saveTasks)",
                             "ReleaseStringUTFChars(appVersionStr)",
                             "DeleteLocalRef(null)",
                             "DeleteLocalRef(appVersionStr)",
                             "DeleteLocalRef(null)",
                             "DeleteLocalRef(InitParamClass)",
                         }));
    EXPECT_THAT(jvm.LiveLocalRefs(), IsEmpty());
}

TEST_F(InitTest, StringsReachTheEngineAsTheJvmsModifiedUtf8) {
    jobject param = MakeParam();
    // U+0000 as C0 80, U+1F600 as a surrogate pair: the C string does not end at the NUL.
    const std::string app_id =
        "a\xC0\x80"
        "b\xED\xA0\xBD\xED\xB8\x80";
    jvm.SetField(param, "appId", jvm.NewString("appIdStr", app_id));

    EXPECT_EQ(JNI_PELORN_ENTRY(init)(env, nullptr, param), 0);

    EXPECT_EQ(EngineString(TROV_FAKE_INIT, 0), app_id);
}

// A JVM that withholds a class, a field or characters: the call stops there, gives back what it
// took (characters first to last, field values read so far first to last, then the class), leaves
// the JVM's exception pending and does not reach the engine.
struct InitFailure {
    const char* name;
    std::vector<fake_jni::FieldSpec> fields;
    enum { kNone, kNoClass, kNoCharsOfAppId, kNoCharsOfCfgPath } jvm_failure;
    Log log;
    const char* exception;
};

void PrintTo(const InitFailure& c, std::ostream* os) { *os << c.name; }

const InitFailure kInitFailures[] = {
    {"NoClass",
     kInitParamFields,
     InitFailure::kNoClass,
     {"GetObjectClass(param)"},
     fake_jni::kOutOfMemoryError},
    {"NoAppVersionField",
     {{"appId", kStringSignature}, {"cfgPath", kStringSignature}, {"saveTasks", "I"}},
     InitFailure::kNone,
     {"GetObjectClass(param)", "GetFieldID(InitParamClass,appId,Ljava/lang/String;)",
      "GetObjectField(param,appId)", "GetFieldID(InitParamClass,appVersion,Ljava/lang/String;)",
      "DeleteLocalRef(appIdStr)", "DeleteLocalRef(InitParamClass)"},
     fake_jni::kNoSuchFieldError},
    {"AppVersionOfAnotherType",
     {{"appId", kStringSignature}, {"appVersion", "I"}, {"cfgPath", kStringSignature}, {"saveTasks", "I"}},
     InitFailure::kNone,
     {"GetObjectClass(param)", "GetFieldID(InitParamClass,appId,Ljava/lang/String;)",
      "GetObjectField(param,appId)", "GetFieldID(InitParamClass,appVersion,Ljava/lang/String;)",
      "DeleteLocalRef(appIdStr)", "DeleteLocalRef(InitParamClass)"},
     fake_jni::kNoSuchFieldError},
    {"NoFieldAppId",
     {{"appVersion", kStringSignature}, {"cfgPath", kStringSignature}, {"saveTasks", "I"}},
     InitFailure::kNone,
     {"GetObjectClass(param)", "GetFieldID(InitParamClass,appId,Ljava/lang/String;)",
      "DeleteLocalRef(InitParamClass)"},
     fake_jni::kNoSuchFieldError},
    {"NoCharsOfAppId",
     kInitParamFields,
     InitFailure::kNoCharsOfAppId,
     {"GetObjectClass(param)", "GetFieldID(InitParamClass,appId,Ljava/lang/String;)",
      "GetObjectField(param,appId)", "GetFieldID(InitParamClass,appVersion,Ljava/lang/String;)",
      "GetObjectField(param,appVersion)", "GetFieldID(InitParamClass,cfgPath,Ljava/lang/String;)",
      "GetObjectField(param,cfgPath)", "GetStringUTFChars(appIdStr)", "DeleteLocalRef(appIdStr)",
      "DeleteLocalRef(appVersionStr)", "DeleteLocalRef(cfgPathStr)", "DeleteLocalRef(InitParamClass)"},
     fake_jni::kOutOfMemoryError},
    {"NoCharsOfCfgPath",
     kInitParamFields,
     InitFailure::kNoCharsOfCfgPath,
     {"GetObjectClass(param)", "GetFieldID(InitParamClass,appId,Ljava/lang/String;)",
      "GetObjectField(param,appId)", "GetFieldID(InitParamClass,appVersion,Ljava/lang/String;)",
      "GetObjectField(param,appVersion)", "GetFieldID(InitParamClass,cfgPath,Ljava/lang/String;)",
      "GetObjectField(param,cfgPath)", "GetStringUTFChars(appIdStr)", "GetStringUTFChars(appVersionStr)",
      "GetStringUTFChars(cfgPathStr)", "ReleaseStringUTFChars(appIdStr)",
      "ReleaseStringUTFChars(appVersionStr)", "DeleteLocalRef(appIdStr)", "DeleteLocalRef(appVersionStr)",
      "DeleteLocalRef(cfgPathStr)", "DeleteLocalRef(InitParamClass)"},
     fake_jni::kOutOfMemoryError},
    {"NoSaveTasksField",
     {{"appId", kStringSignature}, {"appVersion", kStringSignature}, {"cfgPath", kStringSignature}},
     InitFailure::kNone,
     {"GetObjectClass(param)", "GetFieldID(InitParamClass,appId,Ljava/lang/String;)",
      "GetObjectField(param,appId)", "GetFieldID(InitParamClass,appVersion,Ljava/lang/String;)",
      "GetObjectField(param,appVersion)", "GetFieldID(InitParamClass,cfgPath,Ljava/lang/String;)",
      "GetObjectField(param,cfgPath)", "GetStringUTFChars(appIdStr)", "GetStringUTFChars(appVersionStr)",
      "GetStringUTFChars(cfgPathStr)", "GetFieldID(InitParamClass,saveTasks,I)",
      "ReleaseStringUTFChars(appIdStr)", "ReleaseStringUTFChars(appVersionStr)",
      "ReleaseStringUTFChars(cfgPathStr)", "DeleteLocalRef(appIdStr)", "DeleteLocalRef(appVersionStr)",
      "DeleteLocalRef(cfgPathStr)", "DeleteLocalRef(InitParamClass)"},
     fake_jni::kNoSuchFieldError},
    {"SaveTasksDeclaredLong",
     {{"appId", kStringSignature},
      {"appVersion", kStringSignature},
      {"cfgPath", kStringSignature},
      {"saveTasks", "J"}},
     InitFailure::kNone,
     {"GetObjectClass(param)", "GetFieldID(InitParamClass,appId,Ljava/lang/String;)",
      "GetObjectField(param,appId)", "GetFieldID(InitParamClass,appVersion,Ljava/lang/String;)",
      "GetObjectField(param,appVersion)", "GetFieldID(InitParamClass,cfgPath,Ljava/lang/String;)",
      "GetObjectField(param,cfgPath)", "GetStringUTFChars(appIdStr)", "GetStringUTFChars(appVersionStr)",
      "GetStringUTFChars(cfgPathStr)", "GetFieldID(InitParamClass,saveTasks,I)",
      "ReleaseStringUTFChars(appIdStr)", "ReleaseStringUTFChars(appVersionStr)",
      "ReleaseStringUTFChars(cfgPathStr)", "DeleteLocalRef(appIdStr)", "DeleteLocalRef(appVersionStr)",
      "DeleteLocalRef(cfgPathStr)", "DeleteLocalRef(InitParamClass)"},
     fake_jni::kNoSuchFieldError},
};

class InitFailureTest : public InitTest, public ::testing::WithParamInterface<InitFailure> {};

TEST_P(InitFailureTest, StopsGivesBackWhatItTookAndReturns9112) {
    const InitFailure& f = GetParam();
    jobject param = MakeParam(f.fields);
    if (f.jvm_failure == InitFailure::kNoClass) jvm.FailObjectClass(param);
    if (f.jvm_failure == InitFailure::kNoCharsOfAppId) jvm.FailStringChars(strings["appId"]);
    if (f.jvm_failure == InitFailure::kNoCharsOfCfgPath) jvm.FailStringChars(strings["cfgPath"]);

    EXPECT_EQ(JNI_PELORN_ENTRY(init)(env, nullptr, param), DL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(jvm.Log(), f.log);
    EXPECT_EQ(trov_fake_call_count(TROV_FAKE_INIT), 0);
    EXPECT_THAT(jvm.LiveLocalRefs(), IsEmpty());
    EXPECT_EQ(jvm.PendingException(), f.exception) << "left pending for the Java caller";
}

INSTANTIATE_TEST_SUITE_P(Init, InitFailureTest, ::testing::ValuesIn(kInitFailures),
                         [](const ::testing::TestParamInfo<InitFailure>& p) { return p.param.name; });

// --- login and version: engine texts on their way into Java ---

class LoginTest : public BridgeTest {
  protected:
    jstring text = jvm.NewString("text", "hello");
    jobject holder = StringHolder("old");
};

const Log kLoginLog = {
    "GetStringUTFChars(text)",
    "NewStringUTF()",
    "GetObjectClass(holder)",
    "GetFieldID(StringHolderClass,value,Ljava/lang/String;)",
    "SetObjectField(holder,value,NewString1)",
    "ReleaseStringUTFChars(text)",
};

TEST_F(LoginTest, HandsTheTextOverAndStoresTheAnswerBeforeReleasing) {
    trov_fake_set_output_bytes(TROV_FAKE_LOGIN, "welcome", 7);

    EXPECT_EQ(JNI_PELORN_ENTRY(login)(env, nullptr, text, holder), 0);

    EXPECT_EQ(jvm.Log(), kLoginLog);
    EXPECT_EQ(EngineString(TROV_FAKE_LOGIN, 0), "hello");
    EXPECT_EQ(trov_fake_last_area_zeroed(TROV_FAKE_LOGIN), 1);
    EXPECT_EQ(jvm.StringField(holder, "value"), "welcome");
    EXPECT_THAT(jvm.LiveLocalRefs(), ElementsAre("NewString1", "StringHolderClass"));
    EXPECT_THAT(jvm.DeletedLocalRefs(), IsEmpty());
}

TEST_F(LoginTest, NullTextReachesTheEngineAsNull) {
    EXPECT_EQ(JNI_PELORN_ENTRY(login)(env, nullptr, nullptr, holder), 0);

    EXPECT_EQ(EngineString(TROV_FAKE_LOGIN, 0), std::nullopt);
    EXPECT_EQ(jvm.Log(), (Log{"NewStringUTF()", "GetObjectClass(holder)",
                              "GetFieldID(StringHolderClass,value,Ljava/lang/String;)",
                              "SetObjectField(holder,value,NewString1)"}));
    EXPECT_EQ(jvm.StringField(holder, "value"), "") << "nothing written: the zeroed buffer is an empty text";
}

TEST_F(LoginTest, EngineFailureLeavesTheHolderAndStillReleases) {
    trov_fake_set_result(TROV_FAKE_LOGIN, -3);
    trov_fake_set_output_bytes(TROV_FAKE_LOGIN, "partial", 7);

    EXPECT_EQ(JNI_PELORN_ENTRY(login)(env, nullptr, text, holder), -3);

    EXPECT_EQ(jvm.Log(), (Log{"GetStringUTFChars(text)", "ReleaseStringUTFChars(text)"}));
    EXPECT_EQ(jvm.StringField(holder, "value"), "old");
}

TEST_F(LoginTest, TextWithoutCharactersStopsBeforeTheEngine) {
    jvm.FailStringChars(text);

    EXPECT_EQ(JNI_PELORN_ENTRY(login)(env, nullptr, text, holder), DL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(jvm.Log(), Log{"GetStringUTFChars(text)"});
    EXPECT_EQ(trov_fake_call_count(TROV_FAKE_LOGIN), 0);
    EXPECT_EQ(jvm.PendingException(), fake_jni::kOutOfMemoryError);
    EXPECT_EQ(jvm.StringField(holder, "value"), "old");
}

// After the engine: a JVM that cannot make the String, or gives no holder class, or a holder without
// a String "value": no further JNI call but the release, 9112, the exception left pending.
TEST_F(LoginTest, NoStringFromTheJvm) {
    jvm.FailNewStringUtf();

    EXPECT_EQ(JNI_PELORN_ENTRY(login)(env, nullptr, text, holder), DL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(jvm.Log(), (Log{"GetStringUTFChars(text)", "NewStringUTF()", "ReleaseStringUTFChars(text)"}));
    EXPECT_EQ(jvm.PendingException(), fake_jni::kOutOfMemoryError);
    EXPECT_EQ(jvm.StringField(holder, "value"), "old");
}

TEST_F(LoginTest, NoHolderClass) {
    jvm.FailObjectClass(holder);

    EXPECT_EQ(JNI_PELORN_ENTRY(login)(env, nullptr, text, holder), DL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(jvm.Log(), (Log{"GetStringUTFChars(text)", "NewStringUTF()", "GetObjectClass(holder)",
                              "ReleaseStringUTFChars(text)"}));
    EXPECT_EQ(jvm.PendingException(), fake_jni::kOutOfMemoryError);
}

TEST_F(LoginTest, HolderWithoutAStringValue) {
    jobject int_holder = Holder("IntHolderClass", "I");

    EXPECT_EQ(JNI_PELORN_ENTRY(login)(env, nullptr, text, int_holder), DL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(jvm.Log(),
              (Log{"GetStringUTFChars(text)", "NewStringUTF()", "GetObjectClass(holder)",
                   "GetFieldID(IntHolderClass,value,Ljava/lang/String;)", "ReleaseStringUTFChars(text)"}));
    EXPECT_EQ(jvm.PendingException(), fake_jni::kNoSuchFieldError);
}

class VersionTest : public BridgeTest {
  protected:
    jobject holder = StringHolder("old");
};

TEST_F(VersionTest, StoresTheTextAndDeletesNothing) {
    trov_fake_set_output_bytes(TROV_FAKE_VERSION, "2.7.1", 5);

    EXPECT_EQ(JNI_PELORN_ENTRY(version)(env, nullptr, holder), 0);

    EXPECT_EQ(jvm.Log(), (Log{"NewStringUTF()", "GetObjectClass(holder)",
                              "GetFieldID(StringHolderClass,value,Ljava/lang/String;)",
                              "SetObjectField(holder,value,NewString1)"}));
    EXPECT_EQ(jvm.StringField(holder, "value"), "2.7.1");
    EXPECT_EQ(trov_fake_last_area_zeroed(TROV_FAKE_VERSION), 1);
    EXPECT_THAT(jvm.LiveLocalRefs(), ElementsAre("NewString1", "StringHolderClass"));
    EXPECT_THAT(jvm.DeletedLocalRefs(), IsEmpty());
}

TEST_F(VersionTest, PassesLength128OnEveryCall) {
    trov_fake_set_output_length(TROV_FAKE_VERSION, 5);
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(JNI_PELORN_ENTRY(version)(env, nullptr, holder), 0);
        EXPECT_EQ(trov_fake_last_int(TROV_FAKE_VERSION), 128) << "call " << call;
    }
}

TEST_F(VersionTest, EngineFailureMakesNoJniCallAndLeavesTheHolder) {
    trov_fake_set_result(TROV_FAKE_VERSION, INT_MIN);
    trov_fake_set_output_bytes(TROV_FAKE_VERSION, "9.9", 3);

    EXPECT_EQ(JNI_PELORN_ENTRY(version)(env, nullptr, holder), INT_MIN);

    EXPECT_THAT(jvm.Log(), IsEmpty());
    EXPECT_EQ(jvm.StringField(holder, "value"), "old");
}

TEST_F(VersionTest, HoldersOfTwoClassesAreBothWritten) {
    jobject other = jvm.NewObject(
        "other", jvm.DefineClass("OtherHolderClass", {{"count", "I"}, {"value", kStringSignature}}));
    trov_fake_set_output_bytes(TROV_FAKE_VERSION, "1.0", 3);

    EXPECT_EQ(JNI_PELORN_ENTRY(version)(env, nullptr, holder), 0);
    EXPECT_EQ(JNI_PELORN_ENTRY(version)(env, nullptr, other), 0);

    EXPECT_EQ(jvm.StringField(holder, "value"), "1.0");
    EXPECT_EQ(jvm.StringField(other, "value"), "1.0");
    EXPECT_EQ(jvm.Log()[6], "GetFieldID(OtherHolderClass,value,Ljava/lang/String;)");
}

// Engine UTF-8 as NewStringUTF must receive it, for both texts.
struct TextCase {
    const char* name;
    std::string engine;
    std::string java;  // modified UTF-8
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

const TextCase kTextCases[] = {
    {"Ascii", "v1.2-beta", "v1.2-beta"},
    {"TwoAndThreeByteCharacters", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
    {"BeyondTheBmpAsSurrogatePair", "x\xF0\x9F\x98\x80y", "x\xED\xA0\xBD\xED\xB8\x80y"},
    {"InvalidByteAsReplacementCharacter",
     "a\xFF"
     "b",
     "a\xEF\xBF\xBD"
     "b"},
    {"TruncatedSequenceAtTheEnd", "ab\xE2\x82", "ab\xEF\xBF\xBD"},
    {"TextEndsAtTheFirstNul", std::string("ab\0cd", 5), "ab"},
};

class EngineTextTest : public BridgeTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(EngineTextTest, LoginAnswer) {
    jobject holder = StringHolder();
    const TextCase& c = GetParam();
    trov_fake_set_output_bytes(TROV_FAKE_LOGIN, c.engine.data(), c.engine.size());

    EXPECT_EQ(JNI_PELORN_ENTRY(login)(env, nullptr, nullptr, holder), 0);

    EXPECT_THAT(jvm.NewStringUtfInputs(), ElementsAre(c.java));
    EXPECT_EQ(jvm.StringField(holder, "value"), c.java);
}

TEST_P(EngineTextTest, VersionText) {
    jobject holder = StringHolder();
    const TextCase& c = GetParam();
    trov_fake_set_output_bytes(TROV_FAKE_VERSION, c.engine.data(), c.engine.size());

    EXPECT_EQ(JNI_PELORN_ENTRY(version)(env, nullptr, holder), 0);

    EXPECT_THAT(jvm.NewStringUtfInputs(), ElementsAre(c.java));
    EXPECT_EQ(jvm.StringField(holder, "value"), c.java);
}

INSTANTIATE_TEST_SUITE_P(LoginAndVersion, EngineTextTest, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& p) { return p.param.name; });

// An engine that fills the whole buffer without a NUL: the text ends at the buffer's last byte.
TEST_F(BridgeTest, LoginBufferFilledWithoutNulGives4095Bytes) {
    jobject holder = StringHolder();
    const std::string full(4096, 'x');
    trov_fake_set_output_bytes(TROV_FAKE_LOGIN, full.data(), full.size());

    EXPECT_EQ(JNI_PELORN_ENTRY(login)(env, nullptr, nullptr, holder), 0);

    EXPECT_EQ(jvm.StringField(holder, "value"), std::string(4095, 'x'));
}

TEST_F(BridgeTest, VersionBufferFilledWithoutNulGives127Bytes) {
    jobject holder = StringHolder();
    const std::string full(128, 'v');
    trov_fake_set_output_bytes(TROV_FAKE_VERSION, full.data(), full.size());

    EXPECT_EQ(JNI_PELORN_ENTRY(version)(env, nullptr, holder), 0);

    EXPECT_EQ(jvm.StringField(holder, "value"), std::string(127, 'v'));
}

}  // namespace
}  // namespace jni_pelorn::testing
