// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The JSON texts of getTaskInfo, built and serialised by nlohmann JSON: one object (its members kept
// in ascending byte order of their names), dumped compactly with ASCII escaping off and each maximal
// ill-formed UTF-8 subpart of a value replaced by U+FFFD. The object and its text live on the heap
// for the one call; running out of memory gives false, and nothing is thrown.
#ifndef JNI_PELORN_TASKS_TASK_INFO_JSON_H
#define JNI_PELORN_TASKS_TASK_INFO_JSON_H

#include <cstddef>
#include <string>

#include "pelorn/trov_dl.h"

namespace jni_pelorn::tasks {

// The longest value the engine can report for a text key.
inline constexpr std::size_t kMaxInfoValue = 4096;

// The longest key of a text member ("save_path", "save_name").
inline constexpr std::size_t kMaxInfoKey = 9;

// The longest text in modified UTF-8: every value byte escaped as \u00xx (six bytes), plus the key,
// quotes, colon and braces. U+FFFD (three bytes for at least one byte in) and a character beyond the
// BMP (six bytes for four in) stay below that bound; the traffic text is far shorter.
inline constexpr std::size_t kMaxInfoText = 6 * kMaxInfoValue + kMaxInfoKey + 7;

// {"<key>":"<value>"} for a text key; length <= kMaxInfoValue. On false, out is unchanged.
bool text_info_json(const char* key, const char* value, std::size_t length, std::string& out) noexcept;

// {"dcdn_size":D,"origin_size":O,"p2p_size":P,"p2s_size":S}. On false, out is unchanged.
bool traffic_info_json(const trov_dl_traffic_info& traffic, std::string& out) noexcept;

}  // namespace jni_pelorn::tasks

#endif
