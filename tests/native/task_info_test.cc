// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// getTaskInfo through the fake JVM: the key table, the JSON texts byte for byte, and the JNI calls.
#include <cstdint>
#include <string>

#include "bridge_test.h"

namespace jni_pelorn::testing {
namespace {

class TaskInfoTest : public BridgeTest {
  protected:
    jint Info(const std::string& key_bytes, jlong task_id = 3) {
        return JNI_PELORN_ENTRY(getTaskInfo)(env, nullptr, task_id, jvm.NewString("key", key_bytes), holder);
    }
    std::optional<std::string> Text() const { return jvm.StringField(holder, "value"); }

    jobject holder = StringHolder("old");
};

const Log kStoredLog = {
    "GetStringUTFChars(key)",
    "NewStringUTF()",
    "GetObjectClass(holder)",
    "GetFieldID(StringHolderClass,value,Ljava/lang/String;)",
    "SetObjectField(holder,value,NewString1)",
    "ReleaseStringUTFChars(key)",
};
const Log kNotStoredLog = {"GetStringUTFChars(key)", "ReleaseStringUTFChars(key)"};

// --- the key table ---

TEST_F(TaskInfoTest, EachKnownKeyReachesTheEngineWithItsArea) {
    for (const auto& [key, area] : std::vector<std::pair<std::string, int64_t>>{
             {"url", 4096}, {"save_path", 4096}, {"save_name", 4096}, {"traffic", 32}}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Info(key, INT64_MIN), 0);
        EXPECT_EQ(EngineString(TROV_FAKE_GET_TASK_INFO, 0), key);
        EXPECT_EQ(trov_fake_last_task_id(TROV_FAKE_GET_TASK_INFO), INT64_MIN);
        EXPECT_EQ(trov_fake_last_int(TROV_FAKE_GET_TASK_INFO), area) << "length on entry";
        EXPECT_EQ(trov_fake_last_area_zeroed(TROV_FAKE_GET_TASK_INFO), 1);
    }
    EXPECT_EQ(trov_fake_call_count(TROV_FAKE_GET_TASK_INFO), 4);
}

TEST_F(TaskInfoTest, AnyOtherKeyGives9505WithoutEngineAndLeavesTheHolder) {
    for (const std::string& key : std::vector<std::string>{"URL", "Url", "url ", " url", "", "ur", "urls",
                                                           "traffic2", "save-path", "url\xC0\x80"}) {
        SCOPED_TRACE("key \"" + key + "\"");
        EXPECT_EQ(Info(key), DL_ERR_UNSUPPORTED_INFO_KEY);
    }
    EXPECT_EQ(trov_fake_call_count(TROV_FAKE_GET_TASK_INFO), 0);
    EXPECT_EQ(Text(), "old");
    EXPECT_THAT(jvm.NewStringUtfInputs(), IsEmpty());
}

TEST_F(TaskInfoTest, UnknownKeyIsReleasedAndNothingElseHappens) {
    EXPECT_EQ(Info("speed"), DL_ERR_UNSUPPORTED_INFO_KEY);
    EXPECT_EQ(jvm.Log(), kNotStoredLog);
}

TEST_F(TaskInfoTest, KeyWithoutCharactersGives9112AndNothingElse) {
    jstring key = jvm.NewString("key", "url");
    jvm.FailStringChars(key);

    EXPECT_EQ(JNI_PELORN_ENTRY(getTaskInfo)(env, nullptr, 3, key, holder), DL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(jvm.Log(), Log{"GetStringUTFChars(key)"});
    EXPECT_EQ(trov_fake_call_count(TROV_FAKE_GET_TASK_INFO), 0);
    EXPECT_EQ(jvm.PendingException(), fake_jni::kOutOfMemoryError);
    EXPECT_EQ(Text(), "old");
}

// --- the texts ---

struct TextValue {
    const char* name;
    const char* key;
    std::string engine_bytes;
    int64_t engine_length;
    std::string text;  // stored in the holder, as NewStringUTF receives it
};

void PrintTo(const TextValue& c, std::ostream* os) { *os << c.name; }

const TextValue kTextValues[] = {
    {"SavePath", "save_path", "/data/a.bin", 11, R"({"save_path":"/data/a.bin"})"},
    {"EmptyUrl", "url", "", 0, R"({"url":""})"},
    {"QuotationMark", "save_name", "a\"b", 3, R"({"save_name":"a\"b"})"},
    {"NulInsideTheLength", "save_name", std::string("a\0", 2), 2, R"({"save_name":"a\u0000"})"},
    {"BytesAfterANulFollowIt", "url", std::string("a\0b", 3), 3, R"({"url":"a\u0000b"})"},
    {"BytesBeyondTheLengthIgnored", "url", "abcdef", 3, R"({"url":"abc"})"},
    {"Escapes", "save_name",
     "q\"s\\t\tc\x01"
     "f\x1F",
     10, R"({"save_name":"q\"s\\t\tc\u0001f\u001f"})"},
    {"ControlShortForms", "save_name", "\b\f\n\r", 4, R"({"save_name":"\b\f\n\r"})"},
    {"UnescapedSlashDelAndLetters", "save_path", "/a/\x7F\xC3\xA9\xE2\x82\xAC", 9,
     "{\"save_path\":\"/a/\x7F\xC3\xA9\xE2\x82\xAC\"}"},
    {"BeyondTheBmpAsSurrogatePair", "save_name", "\xF0\x9F\x98\x80", 4,
     "{\"save_name\":\"\xED\xA0\xBD\xED\xB8\x80\"}"},
    {"InvalidUtf8Replaced", "url",
     "a\xFF"
     "b",
     3,
     "{\"url\":\"a\xEF\xBF\xBD"
     "b\"}"},
    {"CutSequenceAtTheEndReplaced", "url", "ab\xE2\x82", 4, "{\"url\":\"ab\xEF\xBF\xBD\"}"},
};

class TaskInfoTextTest : public TaskInfoTest, public ::testing::WithParamInterface<TextValue> {};

TEST_P(TaskInfoTextTest, StoresTheJsonTextBeforeReleasingTheKey) {
    const TextValue& v = GetParam();
    trov_fake_set_output_bytes(TROV_FAKE_GET_TASK_INFO, v.engine_bytes.data(), v.engine_bytes.size());
    trov_fake_set_output_length(TROV_FAKE_GET_TASK_INFO, v.engine_length);

    EXPECT_EQ(Info(v.key), 0);

    EXPECT_EQ(jvm.Log(), kStoredLog);
    EXPECT_THAT(jvm.NewStringUtfInputs(), ElementsAre(v.text));
    EXPECT_EQ(Text(), v.text);
    EXPECT_THAT(jvm.LiveLocalRefs(), ElementsAre("NewString1", "StringHolderClass"));
    EXPECT_THAT(jvm.DeletedLocalRefs(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(TextKeys, TaskInfoTextTest, ::testing::ValuesIn(kTextValues),
                         [](const ::testing::TestParamInfo<TextValue>& p) { return p.param.name; });

TEST_F(TaskInfoTest, FullBufferWithoutNulIsTheWholeValue) {
    const std::string value(4096, 'x');
    trov_fake_set_output_bytes(TROV_FAKE_GET_TASK_INFO, value.data(), value.size());
    trov_fake_set_output_length(TROV_FAKE_GET_TASK_INFO, 4096);

    EXPECT_EQ(Info("url"), 0);

    EXPECT_EQ(Text(), "{\"url\":\"" + value + "\"}");
}

TEST_F(TaskInfoTest, LengthBeyondTheBufferIsCutToTheBuffer) {
    const std::string value(4096, 'y');
    trov_fake_set_output_bytes(TROV_FAKE_GET_TASK_INFO, value.data(), value.size());
    for (const int64_t length : {int64_t{4097}, int64_t{5000}, int64_t{0xFFFFFFFF}}) {
        trov_fake_set_output_length(TROV_FAKE_GET_TASK_INFO, length);
        EXPECT_EQ(Info("save_path"), 0) << length;
        EXPECT_EQ(Text(), "{\"save_path\":\"" + value + "\"}") << length;
    }
}

TEST_F(TaskInfoTest, TextKeyEngineFailureLeavesTheHolder) {
    trov_fake_set_result(TROV_FAKE_GET_TASK_INFO, -12);
    trov_fake_set_output_bytes(TROV_FAKE_GET_TASK_INFO, "abc", 3);
    trov_fake_set_output_length(TROV_FAKE_GET_TASK_INFO, 3);

    EXPECT_EQ(Info("url"), -12);

    EXPECT_EQ(jvm.Log(), kNotStoredLog);
    EXPECT_EQ(Text(), "old");
}

TEST_F(TaskInfoTest, TrafficCountersInNameOrder) {
    const trov_dl_traffic_info traffic{1, 2, 3, 4};
    trov_fake_set_output_traffic(&traffic);

    EXPECT_EQ(Info("traffic"), 0);

    EXPECT_EQ(jvm.Log(), kStoredLog);
    EXPECT_EQ(Text(), R"({"dcdn_size":4,"origin_size":1,"p2p_size":2,"p2s_size":3})");
}

TEST_F(TaskInfoTest, TrafficCountersAreUnsigned) {
    const trov_dl_traffic_info traffic{UINT64_MAX, 0, uint64_t{1} << 63, 10};
    trov_fake_set_output_traffic(&traffic);

    EXPECT_EQ(Info("traffic"), 0);

    EXPECT_EQ(Text(), R"({"dcdn_size":10,"origin_size":18446744073709551615,"p2p_size":0,)"
                      R"("p2s_size":9223372036854775808})");
}

TEST_F(TaskInfoTest, TrafficEngineFailureStillWritesTheHolder) {
    trov_fake_set_result(TROV_FAKE_GET_TASK_INFO, 77);

    EXPECT_EQ(Info("traffic"), 77);

    EXPECT_EQ(jvm.Log(), kStoredLog);
    EXPECT_EQ(Text(), R"({"dcdn_size":0,"origin_size":0,"p2p_size":0,"p2s_size":0})");
}

TEST_F(TaskInfoTest, TrafficEngineFailureWritesWhatTheEngineLeft) {
    const trov_dl_traffic_info traffic{5, 0, 0, 6};
    trov_fake_set_output_traffic(&traffic);
    trov_fake_set_result(TROV_FAKE_GET_TASK_INFO, -1);

    EXPECT_EQ(Info("traffic"), -1);

    EXPECT_EQ(Text(), R"({"dcdn_size":6,"origin_size":5,"p2p_size":0,"p2s_size":0})");
}

// The JVM refuses the text: nothing but the key's release follows, 9112, the exception left pending.
TEST_F(TaskInfoTest, NoStringFromTheJvm) {
    jvm.FailNewStringUtf();

    EXPECT_EQ(Info("url"), DL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(jvm.Log(), (Log{"GetStringUTFChars(key)", "NewStringUTF()", "ReleaseStringUTFChars(key)"}));
    EXPECT_EQ(jvm.PendingException(), fake_jni::kOutOfMemoryError);
    EXPECT_EQ(Text(), "old");
}

TEST_F(TaskInfoTest, HolderWithoutAStringValue) {
    holder = Holder("LongHolderClass", "J");

    EXPECT_EQ(Info("traffic"), DL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(jvm.Log(),
              (Log{"GetStringUTFChars(key)", "NewStringUTF()", "GetObjectClass(holder)",
                   "GetFieldID(LongHolderClass,value,Ljava/lang/String;)", "ReleaseStringUTFChars(key)"}));
    EXPECT_EQ(jvm.PendingException(), fake_jni::kNoSuchFieldError);
}

}  // namespace
}  // namespace jni_pelorn::testing
