// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Fuzz target: engine bytes into a Java String. Byte 0 picks the road, byte 1 the buffer size of road
// 1, byte 2 a fill length (FillLength() in oracle.h) and byte 3 the fill byte; the engine's bytes are
// that many fill bytes followed by the rest of the input. The roads:
//   0  new_java_string() through the fake JNIEnv, with a scratch buffer of exactly the size the
//      helper asks for (any byte past it is an ASan finding);
//   1  to_modified_utf8() into a buffer too short for the whole text (the second byte picks its size);
//   2  login: the stand-in engine copies the bytes into the 4096-byte answer buffer, unterminated
//      when there are that many;
//   3  version: the same with the 128-byte buffer.
// On every input: no crash, no exception out, nothing left taken from the fake JVM, and what
// NewStringUTF receives is strict modified UTF-8 whose characters are those of the engine's bytes
// (U+FFFD for each maximal ill-formed subpart, U+0000 kept).
#include <jni.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "fake_jni.h"
#include "frame/java_string.h"
#include "frame/modified_utf8.h"
#include "jni_pelorn/entry_points.h"
#include "oracle.h"
#include "pelorn_fake/test_face.h"

namespace {

using fuzz_oracle::Fail;

// The JNI discipline after any call: the JVM forgave everything, and nothing is still taken.
void CheckDiscipline(const fake_jni::FakeJvm& jvm) {
    if (!jvm.Violations().empty()) Fail("JNI violation: " + jvm.Violations().front());
    FUZZ_CHECK(jvm.UnreleasedStringChars().empty(), "characters never released");
    FUZZ_CHECK(jvm.UnreleasedArrayElements().empty(), "array elements never released");
    FUZZ_CHECK(jvm.DeletedLocalRefs().empty(),
               "a local reference deleted that was not the bridge's to delete");
}

// What NewStringUTF received must be strict modified UTF-8 holding exactly these characters.
void CheckJavaString(const std::string& received, const std::string& engine_bytes) {
    std::u32string got;
    std::string why;
    if (!fuzz_oracle::DecodeModifiedUtf8(received, &got, &why)) {
        Fail("NewStringUTF received no modified UTF-8: " + why, received);
    }
    FUZZ_CHECK(got == fuzz_oracle::DecodeUtf8(engine_bytes),
               "the Java String's characters differ from the engine's", engine_bytes);
}

void Helper(const std::string& bytes) {
    using namespace jni_pelorn::frame;
    fake_jni::FakeJvm jvm;
    // Exact sizes on the heap, so that ASan sees a byte read or written past either.
    const std::size_t n = bytes.size();
    std::unique_ptr<char[]> text(new char[n + 1]);
    std::memcpy(text.get(), bytes.data(), n);
    text[n] = '\0';
    const std::size_t cap = modified_utf8_capacity(n);
    std::unique_ptr<char[]> scratch(new char[cap]);

    const jstring s = new_java_string(jvm.env(), text.get(), n, scratch.get(), cap);

    FUZZ_CHECK(s != nullptr, "no String made");
    CheckDiscipline(jvm);
    FUZZ_CHECK(jvm.NewStringUtfInputs().size() == 1, "NewStringUTF not called exactly once");
    CheckJavaString(jvm.NewStringUtfInputs()[0], bytes);

    const bool plain = fuzz_oracle::IsUtf8(bytes) && bytes.find('\0') == std::string::npos &&
                       fuzz_oracle::EncodeModifiedUtf8(fuzz_oracle::DecodeUtf8(bytes)) == bytes;
    FUZZ_CHECK(is_plain_modified_utf8(text.get(), n) == plain, "is_plain_modified_utf8 is wrong", bytes);
}

void ShortBuffer(std::uint8_t size_byte, const std::string& bytes) {
    using namespace jni_pelorn::frame;
    const std::string full = fuzz_oracle::EncodeModifiedUtf8(fuzz_oracle::DecodeUtf8(bytes));
    const std::size_t cap = 1 + size_byte % (full.size() + 1);
    std::unique_ptr<char[]> out(new char[cap]);

    const std::size_t written = to_modified_utf8(bytes.data(), bytes.size(), out.get(), cap);

    FUZZ_CHECK(written < cap, "the text and its terminator overrun the buffer");
    FUZZ_CHECK(out[written] == '\0', "no terminator after the text");
    FUZZ_CHECK(std::strlen(out.get()) == written, "a NUL byte inside the text");
    const std::string got(out.get(), written);
    FUZZ_CHECK(full.compare(0, written, got) == 0, "the short text is no prefix of the whole one", bytes);
    // It ends on a character boundary of the whole text, and the next character did not fit.
    std::u32string chars;
    std::string why;
    FUZZ_CHECK(fuzz_oracle::DecodeModifiedUtf8(got, &chars, &why),
               "the short text ends inside a character: " + why, bytes);
    if (written < full.size()) {
        const std::size_t next =
            fuzz_oracle::EncodeModifiedUtf8(fuzz_oracle::DecodeUtf8(bytes).substr(chars.size(), 1)).size();
        FUZZ_CHECK(written + next > cap - 1, "the output stopped although the next character fitted", bytes);
    }
}

// login (4096-byte buffer) or version (128): the Java String holds the buffer's text up to its first
// NUL, and at most up to its last byte but one.
void EngineText(bool login, const std::string& bytes) {
    const std::size_t buffer_size = login ? 4096 : 128;
    const trov_fake_fn fn = login ? TROV_FAKE_LOGIN : TROV_FAKE_VERSION;
    fake_jni::FakeJvm jvm;
    jobject holder =
        jvm.NewObject("holder", jvm.DefineClass("StringHolder", {{"value", fake_jni::kStringSignature}}));
    const fuzz_oracle::ScriptedEngine engine;
    trov_fake_set_output_bytes(fn, bytes.data(), bytes.size());

    const jint rc = login ? JNI_PELORN_ENTRY(login)(jvm.env(), nullptr, nullptr, holder)
                          : JNI_PELORN_ENTRY(version)(jvm.env(), nullptr, holder);

    FUZZ_CHECK(rc == 0, "the call failed: " + std::to_string(rc));
    FUZZ_CHECK(trov_fake_call_count(fn) == 1, "the engine was not called exactly once");
    CheckDiscipline(jvm);
    std::string buffer = bytes.substr(0, buffer_size);
    buffer.resize(buffer_size, '\0');
    const std::string text = buffer.substr(0, std::min(buffer.find('\0'), buffer_size - 1));
    FUZZ_CHECK(jvm.NewStringUtfInputs().size() == 1, "NewStringUTF not called exactly once");
    CheckJavaString(jvm.NewStringUtfInputs()[0], text);
    FUZZ_CHECK(jvm.StringField(holder, "value") == jvm.NewStringUtfInputs()[0],
               "the holder does not hold the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_oracle::InputReader in(data, size);
    const std::uint8_t road = in.Byte();
    const std::uint8_t size_byte = in.Byte();
    const std::size_t fill_length = fuzz_oracle::FillLength(in.Byte());
    const auto fill_byte = static_cast<char>(in.Byte());
    const std::string bytes = std::string(fill_length, fill_byte) + in.Rest();
    try {
        switch (road % 4) {
            case 0:
                Helper(bytes);
                break;
            case 1:
                ShortBuffer(size_byte, bytes);
                break;
            default:
                EngineText(road % 4 == 2, bytes);
                break;
        }
    } catch (const std::exception& e) {
        Fail(std::string("exception out of the code under test: ") + e.what());
    } catch (...) {
        Fail("exception of unknown type out of the code under test");
    }
    return 0;
}
