// The JSON texts of getTaskInfo: one compact object, members in ascending byte order of their names,
// strings escaped as nlohmann JSON's default serialisation does. A value byte sequence that is not
// valid UTF-8 becomes U+FFFD. Nothing is thrown: running out of memory gives false.
//
// The object is an nlohmann JSON object on the heap; its text is serialised by nlohmann JSON straight
// into the caller's InfoText, which lives on the caller's stack.
#ifndef JNI_PELORN_TASKS_TASK_INFO_JSON_H
#define JNI_PELORN_TASKS_TASK_INFO_JSON_H

#include <cstddef>

#include "pelorn/trov_dl.h"

namespace jni_pelorn::tasks {

// The longest value the engine can report for a text key.
inline constexpr std::size_t kMaxInfoValue = 4096;

// The longest text: every value byte escaped as \u00XX (six bytes), plus the key, quotes and braces.
inline constexpr std::size_t kMaxInfoText = 6 * kMaxInfoValue + 32;

// A serialised text. Deliberately left uninitialised: only the first size + 1 bytes are written.
struct InfoText {
    char bytes[kMaxInfoText + 1];  // NUL-terminated
    std::size_t size;
    bool ascii;  // no byte above 0x7F: then the text is already modified UTF-8 as it stands
};

// {"<key>":"<value>"} for the text keys; length <= kMaxInfoValue.
bool text_info_json(const char* key, const char* value, std::size_t length, InfoText& out) noexcept;

// {"dcdn_size":D,"origin_size":O,"p2p_size":P,"p2s_size":S}
bool traffic_info_json(const trov_dl_traffic_info& traffic, InfoText& out) noexcept;

}  // namespace jni_pelorn::tasks

#endif
