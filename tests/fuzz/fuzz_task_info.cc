// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Fuzz target: getTaskInfo end to end, through the fake JNIEnv and the stand-in engine in scripted
// mode. The input decides the key, what the engine answers (result, reported length, value bytes or
// traffic record) and whether the JVM refuses something on the way:
//   byte 0      key: below F0 one of "url", "save_path", "save_name", "traffic" (the byte mod 4);
//               F0 and above, a key of the input's own (byte 21 its length, the bytes after it)
//   byte 1      the JVM refuses: FC the key's characters, FD the new String, FE has a holder whose
//               "value" is a long, FF the holder's class; any other value, nothing
//   byte 2      bit 0: the engine fails with the result in bytes 3..6 (else it answers 0);
//               bits 1..4, the length the engine reports: 0 to 13, the number of value bytes; 14,
//               that number plus the signed byte 7; 15, bytes 7..10, or none at all (the length
//               stays as it came) when those are FFFFFFFF
//   bytes 11..18  task id
//   byte 19     a fill length (FillLength() in oracle.h), byte 20 the fill byte
//   the rest    the engine's bytes: that many fill bytes, then the rest of the input. For a text key
//               they are the value the engine copies (at most 4096 land in the buffer); for "traffic"
//               their first 32 bytes are the record (fewer, and the engine writes no record).
// On every input: no crash, no exception out of the entry point, the result and the JNI calls the
// key, the engine's answer and the JVM's refusal call for, everything taken given back exactly once,
// the engine called only for a known key and with what it should receive, and a written holder text
// that is valid JSON with exactly the expected members, whose values equal the engine's bytes where
// those were valid UTF-8 (U+FFFD for each maximal ill-formed subpart elsewhere), in strict modified
// UTF-8 on its way to NewStringUTF.
#include <jni.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fake_jni.h"
#include "jni_pelorn/entry_points.h"
#include "jni_pelorn/result_codes.h"
#include "oracle.h"
#include "pelorn_fake/test_face.h"

namespace {

using fuzz_oracle::Fail;

constexpr std::size_t kValueBufferSize = 4096;
const char* const kKeys[] = {"url", "save_path", "save_name", "traffic"};

enum class Refusal { kNone, kKeyChars, kNewString, kHolderField, kHolderClass };

Refusal RefusalOf(std::uint8_t b) {
    switch (b) {
        case 0xFC:
            return Refusal::kKeyChars;
        case 0xFD:
            return Refusal::kNewString;
        case 0xFE:
            return Refusal::kHolderField;
        case 0xFF:
            return Refusal::kHolderClass;
        default:
            return Refusal::kNone;
    }
}

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n    " + line;
    return out;
}

// The text NewStringUTF received, read back as JSON: strict modified UTF-8 to characters, to UTF-8,
// parsed strictly, and already in the compact form with members in name order.
nlohmann::json ParseStored(const std::string& received) {
    std::u32string chars;
    std::string why;
    if (!fuzz_oracle::DecodeModifiedUtf8(received, &chars, &why)) {
        Fail("NewStringUTF received no modified UTF-8: " + why, received);
    }
    const std::string utf8 = fuzz_oracle::EncodeUtf8(chars);
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(utf8);
    } catch (const nlohmann::json::exception& e) {
        Fail(std::string("the stored text is no JSON: ") + e.what(), utf8);
    }
    FUZZ_CHECK(parsed.is_object(), "the stored text is no JSON object", utf8);
    FUZZ_CHECK(parsed.dump() == utf8, "the stored text is not the compact form with members in name order",
               utf8);
    return parsed;
}

void OneInput(fuzz_oracle::InputReader& in) {
    const std::uint8_t key_byte = in.Byte();
    const Refusal refusal = RefusalOf(in.Byte());
    const std::uint8_t engine_flags = in.Byte();
    const auto engine_result = static_cast<std::int32_t>(in.U32());
    const std::uint32_t length_field = in.U32();  // bytes 7..10
    const auto task_id = static_cast<jlong>(in.U64());
    const std::size_t fill_length = fuzz_oracle::FillLength(in.Byte());
    const auto fill_byte = static_cast<char>(in.Byte());
    std::string key;
    if (key_byte >= 0xF0) {
        // What a JVM hands out is modified UTF-8: never a NUL byte.
        for (const char c : in.Bytes(in.Byte()))
            key += c == '\0' ? std::string("\xC0\x80") : std::string(1, c);
    } else {
        key = kKeys[key_byte % 4];
    }
    const std::string rest = std::string(fill_length, fill_byte) + in.Rest();

    const bool engine_fails = (engine_flags & 1) != 0;
    const std::int32_t scripted_result = engine_fails ? engine_result : 0;
    // Most inputs report what the engine wrote; a length beyond it (zeros up to 4096) costs a long
    // text, and is rarer.
    const int length_mode = (engine_flags >> 1) & 15;
    const bool length_scripted = length_mode != 15 || length_field != 0xFFFFFFFF;
    std::uint32_t reported_length = static_cast<std::uint32_t>(rest.size());
    if (length_mode == 14)
        reported_length += static_cast<std::uint32_t>(static_cast<std::int8_t>(length_field & 0xFF));
    if (length_mode == 15) reported_length = length_field;

    const bool is_traffic = key == "traffic";
    const bool is_text = key == "url" || key == "save_path" || key == "save_name";

    // The fake JVM: a key, and a holder that already holds a text.
    fake_jni::FakeJvm jvm;
    const std::string holder_class = refusal == Refusal::kHolderField ? "LongHolder" : "StringHolder";
    jobject holder = jvm.NewObject(
        "holder",
        jvm.DefineClass(holder_class,
                        {{"value", refusal == Refusal::kHolderField ? "J" : fake_jni::kStringSignature}}));
    if (refusal != Refusal::kHolderField) jvm.SetField(holder, "value", jvm.NewString("old", "old"));
    jstring key_ref = jvm.NewString("key", key);
    if (refusal == Refusal::kKeyChars) jvm.FailStringChars(key_ref);
    if (refusal == Refusal::kNewString) jvm.FailNewStringUtf();
    if (refusal == Refusal::kHolderClass) jvm.FailObjectClass(holder);

    // The engine's script.
    const fuzz_oracle::ScriptedEngine engine;
    trov_fake_set_result(TROV_FAKE_GET_TASK_INFO, scripted_result);
    trov_dl_traffic_info traffic{};
    if (is_traffic) {
        if (rest.size() >= sizeof traffic) {
            std::memcpy(&traffic, rest.data(), sizeof traffic);
            trov_fake_set_output_traffic(&traffic);
        }
    } else {
        trov_fake_set_output_bytes(TROV_FAKE_GET_TASK_INFO, rest.data(), rest.size());
    }
    if (length_scripted) trov_fake_set_output_length(TROV_FAKE_GET_TASK_INFO, reported_length);

    jint rc = 0;
    try {
        rc = JNI_PELORN_ENTRY(getTaskInfo)(jvm.env(), nullptr, task_id, key_ref, holder);
    } catch (const std::exception& e) {
        Fail(std::string("exception out of getTaskInfo: ") + e.what());
    } catch (...) {
        Fail("exception of unknown type out of getTaskInfo");
    }

    // What should have happened, step by step.
    std::vector<std::string> log = {"GetStringUTFChars(key)"};
    std::vector<std::string> live;
    std::string pending;
    jint expected_rc = 0;
    bool engine_called = false;
    bool stored = false;
    if (refusal == Refusal::kKeyChars) {
        expected_rc = DL_ERR_INVALID_ARGUMENT;
        pending = fake_jni::kOutOfMemoryError;
    } else if (!is_text && !is_traffic) {
        expected_rc = DL_ERR_UNSUPPORTED_INFO_KEY;
    } else if (is_text && scripted_result != 0) {
        engine_called = true;
        expected_rc = scripted_result;
    } else {
        engine_called = true;
        expected_rc = scripted_result;
        log.push_back("NewStringUTF()");
        if (refusal == Refusal::kNewString) {
            expected_rc = DL_ERR_INVALID_ARGUMENT;
            pending = fake_jni::kOutOfMemoryError;
        } else {
            live.push_back("NewString1");
            log.push_back("GetObjectClass(holder)");
            if (refusal == Refusal::kHolderClass) {
                expected_rc = DL_ERR_INVALID_ARGUMENT;
                pending = fake_jni::kOutOfMemoryError;
            } else {
                live.push_back(holder_class);
                log.push_back("GetFieldID(" + holder_class + ",value,Ljava/lang/String;)");
                if (refusal == Refusal::kHolderField) {
                    expected_rc = DL_ERR_INVALID_ARGUMENT;
                    pending = fake_jni::kNoSuchFieldError;
                } else {
                    log.push_back("SetObjectField(holder,value,NewString1)");
                    stored = true;
                }
            }
        }
    }
    if (refusal != Refusal::kKeyChars) log.push_back("ReleaseStringUTFChars(key)");

    const auto where = [&] {
        return " (key \"" + key + "\", engine result " + std::to_string(scripted_result) + ")";
    };
    FUZZ_CHECK(rc == expected_rc,
               "result " + std::to_string(rc) + ", expected " + std::to_string(expected_rc) + where());
    if (!jvm.Violations().empty()) Fail("JNI violation: " + jvm.Violations().front() + where());
    FUZZ_CHECK(jvm.Log() == log, "JNI calls" + Join(jvm.Log()) + "\n  expected" + Join(log) + where());
    FUZZ_CHECK(jvm.UnreleasedStringChars().empty(), "the key's characters were not released" + where());
    FUZZ_CHECK(jvm.DeletedLocalRefs().empty(),
               "a local reference deleted that was not the bridge's to delete" + where());
    FUZZ_CHECK(jvm.LiveLocalRefs() == live, "local references left" + Join(jvm.LiveLocalRefs()) + where());
    FUZZ_CHECK(jvm.PendingException() == pending,
               "pending exception \"" + jvm.PendingException() + "\"" + where());

    FUZZ_CHECK(trov_fake_call_count(TROV_FAKE_GET_TASK_INFO) == (engine_called ? 1 : 0),
               "engine calls: " + std::to_string(trov_fake_call_count(TROV_FAKE_GET_TASK_INFO)) + where());
    if (engine_called) {
        std::string received(key.size() + 1, '\0');
        const std::int64_t n =
            trov_fake_last_string(TROV_FAKE_GET_TASK_INFO, 0, received.data(), received.size());
        FUZZ_CHECK(n == static_cast<std::int64_t>(key.size()) && received.compare(0, key.size(), key) == 0,
                   "the engine received another key" + where());
        FUZZ_CHECK(trov_fake_last_task_id(TROV_FAKE_GET_TASK_INFO) == task_id,
                   "the engine received another task id");
        FUZZ_CHECK(trov_fake_last_int(TROV_FAKE_GET_TASK_INFO) == (is_traffic ? 32 : 4096),
                   "the engine received another length" + where());
        FUZZ_CHECK(trov_fake_last_area_zeroed(TROV_FAKE_GET_TASK_INFO) == 1,
                   "the engine's area was not zero-filled");
    }

    if (!stored) {
        if (refusal != Refusal::kHolderField) {
            FUZZ_CHECK(jvm.StringField(holder, "value") == "old", "the holder was written" + where());
        }
        return;
    }
    const std::optional<std::string> value = jvm.StringField(holder, "value");
    FUZZ_CHECK(jvm.NewStringUtfInputs().size() == 1 && value == jvm.NewStringUtfInputs()[0],
               "the holder does not hold what NewStringUTF received" + where());
    const nlohmann::json parsed = ParseStored(*value);
    if (is_traffic) {
        const std::pair<const char*, std::uint64_t> members[] = {
            {"dcdn_size", traffic.dcdn_size},
            {"origin_size", traffic.origin_size},
            {"p2p_size", traffic.p2p_size},
            {"p2s_size", traffic.p2s_size},
        };
        FUZZ_CHECK(parsed.size() == 4, "the traffic text has " + std::to_string(parsed.size()) + " members",
                   *value);
        for (const auto& [name, counter] : members) {
            const auto it = parsed.find(name);
            FUZZ_CHECK(it != parsed.end() && it->is_number_unsigned() && it->get<std::uint64_t>() == counter,
                       std::string("member ") + name + " is missing or differs from the record", *value);
        }
        return;
    }
    // The engine copied at most the buffer's 4096 bytes into a zero-filled buffer; the value is the
    // reported number of them, cut to the buffer.
    std::string buffer = rest.substr(0, kValueBufferSize);
    buffer.resize(kValueBufferSize, '\0');
    const std::uint32_t length = length_scripted ? reported_length : kValueBufferSize;
    const std::string engine_bytes = buffer.substr(0, std::min<std::size_t>(length, kValueBufferSize));
    FUZZ_CHECK(parsed.size() == 1 && parsed.contains(key) && parsed[key].is_string(),
               "the text is not one string member named by the key", *value);
    const std::string got = parsed[key].get<std::string>();
    if (fuzz_oracle::IsUtf8(engine_bytes)) {
        FUZZ_CHECK(got == engine_bytes, "the value differs from the engine's bytes" + where(), engine_bytes);
    } else {
        FUZZ_CHECK(got == fuzz_oracle::EncodeUtf8(fuzz_oracle::DecodeUtf8(engine_bytes)),
                   "the value is not the engine's bytes with U+FFFD for each ill-formed subpart" + where(),
                   engine_bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_oracle::InputReader in(data, size);
    OneInput(in);
    return 0;
}
