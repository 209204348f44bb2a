// The JSON texts of getTaskInfo, written straight into a buffer on the caller's stack: one compact
// object (no whitespace), members in ascending byte order of their names, byte for byte the default
// compact serialisation of nlohmann JSON 3.11 with its `replace` handling of invalid UTF-8 once the
// text is in modified UTF-8 (the tests hold the two side by side). No heap, nothing thrown, no
// failure: the buffer holds the longest text there can be.
//
// Strings are escaped as that serialisation does: \" \\ \b \f \n \r \t, any other byte below 0x20 as
// \u00xx (lower-case hex); everything else, '/' and 0x7F included, as it stands. Bytes above 0x7F are
// copied here; the caller's conversion to modified UTF-8 (frame/java_string.h) then turns each maximal
// ill-formed subpart into U+FFFD and a character beyond the BMP into a surrogate pair. Escaping only
// rewrites ASCII bytes, which never continue a sequence, so the order of the two steps does not change
// the result.
#ifndef JNI_PELORN_TASKS_TASK_INFO_JSON_H
#define JNI_PELORN_TASKS_TASK_INFO_JSON_H

#include <cstddef>

#include "pelorn/trov_dl.h"

namespace jni_pelorn::tasks {

// The longest value the engine can report for a text key.
inline constexpr std::size_t kMaxInfoValue = 4096;

// The longest key of a text member ("save_path", "save_name").
inline constexpr std::size_t kMaxInfoKey = 9;

// The longest text: every value byte escaped as \u00xx (six bytes), plus the key, quotes, colon and
// braces. The traffic text (four names and four 20-digit counters) is far shorter.
inline constexpr std::size_t kMaxInfoText = 6 * kMaxInfoValue + kMaxInfoKey + 7;

// A written text. Deliberately left uninitialised: only the first size + 1 bytes are written.
struct InfoText {
    char bytes[kMaxInfoText + 1];  // NUL-terminated
    std::size_t size;
    bool ascii;  // no byte above 0x7F: then the text is already modified UTF-8 as it stands
};

// {"<key>":"<value>"} for a text key (key_length <= kMaxInfoKey, a name that needs no escaping);
// length <= kMaxInfoValue.
void text_info_json(const char* key, std::size_t key_length, const char* value, std::size_t length,
                    InfoText& out) noexcept;

// {"dcdn_size":D,"origin_size":O,"p2p_size":P,"p2s_size":S}
void traffic_info_json(const trov_dl_traffic_info& traffic, InfoText& out) noexcept;

}  // namespace jni_pelorn::tasks

#endif
