// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Task info queries: getTaskInfo, one named item of a task as a compact JSON text.
#include <cstring>
#include <string>

#include "frame/fields.h"
#include "frame/java_string.h"
#include "frame/scoped_refs.h"
#include "jni_pelorn/entry_points.h"
#include "jni_pelorn/result_codes.h"
#include "pelorn/trov_dl.h"
#include "tasks/task_info_json.h"

namespace {

using namespace jni_pelorn::frame;
using jni_pelorn::tasks::kMaxInfoText;
using jni_pelorn::tasks::kMaxInfoValue;
using jni_pelorn::tasks::text_info_json;
using jni_pelorn::tasks::traffic_info_json;

constexpr uint32_t kValueBufferSize = kMaxInfoValue;

// No memory for the JSON object or its text: the holder keeps its value, nothing is pending, and the
// call is reported as one the JVM's own out-of-memory would fail.
constexpr jint kOutOfMemory = DL_ERR_INVALID_ARGUMENT;

enum class InfoKind { kText, kTraffic, kUnknown };

// Exact, byte for byte: no case folding, no trimming, no prefixes. The first byte picks the one key
// that can match.
InfoKind info_kind(const char* key) noexcept {
    switch (key[0]) {
        case 'u':
            return std::strcmp(key, "url") == 0 ? InfoKind::kText : InfoKind::kUnknown;
        case 's':
            return std::strcmp(key, "save_path") == 0 || std::strcmp(key, "save_name") == 0
                       ? InfoKind::kText
                       : InfoKind::kUnknown;
        case 't':
            return std::strcmp(key, "traffic") == 0 ? InfoKind::kTraffic : InfoKind::kUnknown;
        default:
            return InfoKind::kUnknown;
    }
}

// A text that is not modified UTF-8 as it stands (a character beyond the BMP): converted on a stack
// buffer of its own, which only this rare path pays for. The modified form is no longer than
// kMaxInfoText.
[[gnu::noinline]] jstring new_string_converted(JNIEnv* env, const std::string& text) noexcept {
    char scratch[kMaxInfoText + 1];
    return new_java_string(env, text.c_str(), text.size(), scratch, sizeof scratch);
}

// Stores the text in the holder; false when the JVM could not take it (an exception is pending).
bool store_text(JNIEnv* env, jobject holder, const std::string& text) noexcept {
    const jstring value = is_plain_modified_utf8(text.data(), text.size()) ? env->NewStringUTF(text.c_str())
                                                                           : new_string_converted(env, text);
    return value != nullptr && write_holder(env, holder, value);
}

}  // namespace

JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(getTaskInfo)(JNIEnv* env, jobject, jlong taskId, jstring key,
                                                     jobject stringHolder) {
    if (key == nullptr || stringHolder == nullptr) return DL_ERR_INVALID_ARGUMENT;

    const ScopedUtfChars key_chars(env, key);
    if (key_chars.c_str() == nullptr) return DL_ERR_INVALID_ARGUMENT;

    std::string text;
    jint rc;
    switch (info_kind(key_chars.c_str())) {
        case InfoKind::kText: {
            char value[kValueBufferSize] = {};
            uint32_t length = kValueBufferSize;
            rc = trov_dl_get_task_info(taskId, key_chars.c_str(), value, &length);
            if (rc != 0) return rc;
            // A length beyond the buffer is cut to the buffer: nothing past it is read.
            const std::size_t n = length < kValueBufferSize ? length : kValueBufferSize;
            if (!text_info_json(key_chars.c_str(), value, n, text)) return kOutOfMemory;
            break;
        }
        case InfoKind::kTraffic: {
            trov_dl_traffic_info traffic{};
            uint32_t length = sizeof traffic;
            rc = trov_dl_get_task_info(taskId, key_chars.c_str(), &traffic, &length);
            // Written whatever the engine answered: the counters as they stand.
            if (!traffic_info_json(traffic, text)) return kOutOfMemory;
            break;
        }
        case InfoKind::kUnknown:
        default:
            return DL_ERR_UNSUPPORTED_INFO_KEY;
    }
    if (!store_text(env, stringHolder, text)) return DL_ERR_INVALID_ARGUMENT;
    return rc;
}
