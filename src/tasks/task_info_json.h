// The JSON texts of getTaskInfo: one compact object, members in ascending byte order of their names,
// strings escaped as nlohmann JSON's default serialisation does. A value byte sequence that is not
// valid UTF-8 becomes U+FFFD. Nothing is thrown: running out of memory gives false.
#ifndef JNI_PELORN_TASKS_TASK_INFO_JSON_H
#define JNI_PELORN_TASKS_TASK_INFO_JSON_H

#include <cstddef>
#include <string>

#include "pelorn/trov_dl.h"

namespace jni_pelorn::tasks {

// {"<key>":"<value>"} for the text keys.
bool text_info_json(const char* key, const char* value, std::size_t length, std::string& out) noexcept;

// {"dcdn_size":D,"origin_size":O,"p2p_size":P,"p2s_size":S}
bool traffic_info_json(const trov_dl_traffic_info& traffic, std::string& out) noexcept;

}  // namespace jni_pelorn::tasks

#endif
