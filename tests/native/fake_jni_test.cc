// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The fake JVM must catch what a real one would not forgive, or the entry-point tests prove nothing.
#include "fake_jni.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace fake_jni {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class FakeJvmTest : public ::testing::Test {
  protected:
    FakeJvm jvm;
    JNIEnv* env = jvm.env();
    jclass holder_class = jvm.DefineClass("HolderClass", {{"value", "I"}, {"big", "J"}});
    jobject holder = jvm.NewObject("holder", holder_class);
};

TEST_F(FakeJvmTest, EveryOtherFunctionIsATrap) {
    EXPECT_THROW(env->ExceptionClear(), UnexpectedJniCall);
    EXPECT_THROW(env->FindClass("java/lang/String"), UnexpectedJniCall);
    EXPECT_THROW(env->GetStringUTFLength(jvm.NewString("s", "x")), UnexpectedJniCall);
    EXPECT_THAT(jvm.Violations(),
                ElementsAre("unexpected function ExceptionClear", "unexpected function FindClass",
                            "unexpected function GetStringUTFLength"));
}

TEST_F(FakeJvmTest, OnlyReleasesAndDeletesWhileAnExceptionIsPending) {
    jclass cls = env->GetObjectClass(holder);
    EXPECT_EQ(env->GetFieldID(cls, "value", "J"), nullptr) << "wrong signature";
    EXPECT_EQ(jvm.PendingException(), kNoSuchFieldError);
    env->DeleteLocalRef(cls);
    EXPECT_THAT(jvm.Violations(), IsEmpty());

    env->GetObjectClass(holder);
    EXPECT_THAT(jvm.Violations(),
                ElementsAre(HasSubstr("GetObjectClass called while java/lang/NoSuchFieldError")));
}

TEST_F(FakeJvmTest, FieldAccessIsChecked) {
    jclass cls = env->GetObjectClass(holder);
    jfieldID value = env->GetFieldID(cls, "value", "I");
    jobject other = jvm.NewObject("other", jvm.DefineClass("OtherClass", {{"value", "I"}}));

    env->SetIntField(holder, value, 3);
    env->SetLongField(holder, value, 3);  // wrong type
    env->SetIntField(other, value, 3);    // field id of another class
    env->SetIntField(holder, nullptr, 3);

    EXPECT_EQ(jvm.IntField(holder, "value"), 3);
    EXPECT_THAT(jvm.Violations(),
                ElementsAre(HasSubstr("signature I"), HasSubstr("used on an object of class OtherClass"),
                            HasSubstr("null field id")));
    EXPECT_EQ(jvm.Log()[4], "SetIntField(other,value,3)");
}

TEST_F(FakeJvmTest, LocalReferencesAreTracked) {
    jclass first = env->GetObjectClass(holder);
    env->GetObjectClass(holder);
    env->DeleteLocalRef(first);
    env->DeleteLocalRef(first);
    env->DeleteLocalRef(holder);  // the caller's
    env->DeleteLocalRef(nullptr);

    EXPECT_THAT(jvm.LiveLocalRefs(), ElementsAre("HolderClass"));
    EXPECT_THAT(jvm.DeletedLocalRefs(), ElementsAre("HolderClass"));
    EXPECT_THAT(jvm.Violations(),
                ElementsAre(HasSubstr("deleted twice"), HasSubstr("the caller's reference")));
    EXPECT_EQ(jvm.Log().back(), "DeleteLocalRef(null)");
}

TEST_F(FakeJvmTest, StringCharactersMustGoBackOnceToTheirString) {
    jstring a = jvm.NewString("a", "alpha");
    jstring b = jvm.NewString("b", "beta");
    const char* a_chars = env->GetStringUTFChars(a, nullptr);
    const char* b_chars = env->GetStringUTFChars(b, nullptr);
    EXPECT_STREQ(a_chars, "alpha");
    EXPECT_THAT(jvm.UnreleasedStringChars(), ElementsAre("a", "b"));

    env->ReleaseStringUTFChars(a, a_chars);
    env->ReleaseStringUTFChars(a, a_chars);
    env->ReleaseStringUTFChars(a, b_chars);
    jboolean is_copy;
    env->GetStringUTFChars(b, &is_copy);

    EXPECT_THAT(jvm.UnreleasedStringChars(), ElementsAre("b", "b"));
    EXPECT_THAT(jvm.Violations(), ElementsAre(HasSubstr("released twice"), HasSubstr("released against a"),
                                              HasSubstr("isCopy")));
}

TEST_F(FakeJvmTest, NewStringUtfTakesModifiedUtf8Only) {
    for (const char* good :
         {"plain", "caf\xC3\xA9", "\xC0\x80", "\xED\xA0\xBD\xED\xB8\x80", "\xEF\xBF\xBD"}) {
        env->NewStringUTF(good);
    }
    EXPECT_THAT(jvm.Violations(), IsEmpty());
    for (const char* bad :
         {"\xF0\x9F\x98\x80", "a\xC3", "\x80", "\xC1\xBF", "\xE0\x80\x80", "\xE2\x82", "\xFF"}) {
        const std::size_t before = jvm.Violations().size();
        env->NewStringUTF(bad);
        EXPECT_EQ(jvm.Violations().size(), before + 1)
            << "accepted " << ::testing::PrintToString(std::string(bad));
    }
    EXPECT_EQ(jvm.NewStringUtfInputs().front(), "plain");
}

TEST_F(FakeJvmTest, ArrayElementsAreACopyUntilReleasedInMode0) {
    jlongArray ids = jvm.NewLongArray("ids", {1, 2});
    jlong* elements = env->GetLongArrayElements(ids, nullptr);
    elements[0] = 9;
    EXPECT_THAT(jvm.LongArray(ids), ElementsAre(1, 2));
    EXPECT_THAT(jvm.UnreleasedArrayElements(), ElementsAre("ids"));

    env->ReleaseLongArrayElements(ids, elements, 0);
    EXPECT_THAT(jvm.LongArray(ids), ElementsAre(9, 2));
    EXPECT_THAT(jvm.UnreleasedArrayElements(), IsEmpty());

    jlong* again = env->GetLongArrayElements(ids, nullptr);
    again[1] = 7;
    env->ReleaseLongArrayElements(ids, again, JNI_ABORT);
    EXPECT_THAT(jvm.LongArray(ids), ElementsAre(9, 2));
    env->ReleaseLongArrayElements(ids, again, 0);
    EXPECT_THAT(jvm.Violations(), ElementsAre(HasSubstr("released already")));
}

TEST_F(FakeJvmTest, PinnedArrayElementsAreTheArray) {
    jvm.PinArrayElements(true);
    jlongArray ids = jvm.NewLongArray("ids", {1, 2});
    jlong* elements = env->GetLongArrayElements(ids, nullptr);
    elements[0] = 9;
    EXPECT_THAT(jvm.LongArray(ids), ElementsAre(9, 2));
    env->ReleaseLongArrayElements(ids, elements, 0);
    EXPECT_THAT(jvm.Violations(), IsEmpty());
}

}  // namespace
}  // namespace fake_jni
