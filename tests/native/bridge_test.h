// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The fixture every entry-point test shares: a fresh fake JVM per test, the stand-in engine in
// scripted mode, and the JNI discipline checked after each test (no violation, nothing left taken).
#ifndef JNI_PELORN_TESTS_NATIVE_BRIDGE_TEST_H
#define JNI_PELORN_TESTS_NATIVE_BRIDGE_TEST_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fake_jni.h"
#include "jni_pelorn/entry_points.h"
#include "jni_pelorn/result_codes.h"
#include "pelorn_fake/test_face.h"

namespace jni_pelorn::testing {

using Log = std::vector<std::string>;
using fake_jni::kStringSignature;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class BridgeTest : public ::testing::Test {
  protected:
    void SetUp() override { trov_fake_begin(); }

    void TearDown() override {
        EXPECT_THAT(jvm.Violations(), IsEmpty()) << "the JVM would not forgive these";
        EXPECT_THAT(jvm.UnreleasedStringChars(), IsEmpty()) << "characters never released";
        EXPECT_THAT(jvm.UnreleasedArrayElements(), IsEmpty()) << "array elements never released";
        trov_fake_end();
    }

    // An object of a class with the single field "value" of the given signature.
    jobject Holder(const std::string& class_name, const std::string& signature,
                   const std::string& label = "holder") {
        return jvm.NewObject(label, jvm.DefineClass(class_name, {{"value", signature}}));
    }
    jobject StringHolder(const std::string& before = "old", const std::string& label = "holder") {
        jobject holder = Holder("StringHolderClass", kStringSignature, label);
        jvm.SetField(holder, "value", jvm.NewString("oldStr", before));
        return holder;
    }

    // What the engine received as string argument idx of the last call of fn; nothing for a null
    // pointer.
    static std::optional<std::string> EngineString(trov_fake_fn fn, int idx) {
        const int64_t n = trov_fake_last_string(fn, idx, nullptr, 0);
        if (n == -2) ADD_FAILURE() << "the engine function " << fn << " has no such call or argument";
        if (n < 0) return std::nullopt;
        std::string bytes(static_cast<std::size_t>(n), '\0');
        trov_fake_last_string(fn, idx, bytes.data(), bytes.size());
        return bytes;
    }

    // Calls of all seventeen engine functions together.
    static int EngineCalls() {
        int total = 0;
        for (int fn = 0; fn < TROV_FAKE_FN_COUNT; ++fn)
            total += trov_fake_call_count(static_cast<trov_fake_fn>(fn));
        return total;
    }

    fake_jni::FakeJvm jvm;
    JNIEnv* const env = jvm.env();
};

}  // namespace jni_pelorn::testing

#endif
