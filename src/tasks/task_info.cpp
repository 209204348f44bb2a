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
using jni_pelorn::tasks::text_info_json;
using jni_pelorn::tasks::traffic_info_json;

constexpr uint32_t kValueBufferSize = 4096;

enum class InfoKind { kText, kTraffic, kUnknown };

// Exact, byte for byte: no case folding, no trimming, no prefixes.
InfoKind info_kind(const char* key) noexcept {
    for (const char* text_key : {"url", "save_path", "save_name"}) {
        if (std::strcmp(key, text_key) == 0) return InfoKind::kText;
    }
    return std::strcmp(key, "traffic") == 0 ? InfoKind::kTraffic : InfoKind::kUnknown;
}

// The largest text: every value byte escaped as \u00XX (six bytes), plus the key, quotes and braces.
// Its modified UTF-8 form is no longer (escapes and U+FFFD stay in the BMP; a four-byte character
// becomes six bytes, but that is 1.5 per byte, below 6).
constexpr std::size_t kMaxTextLength = 6 * kValueBufferSize + 32;

// Stores the text in the holder; false when the JVM could not take it (an exception is pending).
bool store_text(JNIEnv* env, jobject holder, const std::string& text) noexcept {
    char scratch[kMaxTextLength + 1];
    const jstring value = new_java_string(env, text.c_str(), text.size(), scratch, sizeof scratch);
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
            if (!text_info_json(key_chars.c_str(), value, n, text)) return DL_ERR_OUT_OF_MEMORY;
            break;
        }
        case InfoKind::kTraffic: {
            trov_dl_traffic_info traffic{};
            uint32_t length = sizeof traffic;
            rc = trov_dl_get_task_info(taskId, key_chars.c_str(), &traffic, &length);
            // Written whatever the engine answered: the counters as they stand.
            if (!traffic_info_json(traffic, text)) return DL_ERR_OUT_OF_MEMORY;
            break;
        }
        case InfoKind::kUnknown:
        default:
            return DL_ERR_UNSUPPORTED_INFO_KEY;
    }
    if (!store_text(env, stringHolder, text)) return DL_ERR_INVALID_ARGUMENT;
    return rc;
}
