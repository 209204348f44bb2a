// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Engine lifecycle: init, uninit, login, version.
#include <cstring>

#include "frame/fields.h"
#include "frame/java_string.h"
#include "frame/scoped_refs.h"
#include "frame/string_fields.h"
#include "jni_pelorn/entry_points.h"
#include "jni_pelorn/java_names.h"
#include "jni_pelorn/result_codes.h"
#include "pelorn/trov_dl.h"

namespace {

using namespace jni_pelorn::frame;
namespace names = jni_pelorn::names;

constexpr std::size_t kLoginBufferSize = 4096;
constexpr std::size_t kVersionBufferSize = 128;

constexpr const char* kInitStrings[] = {names::kAppId, names::kAppVersion, names::kCfgPath};

// The engine's text ends at its first NUL, and at the latest at the buffer's last byte.
template <std::size_t N>
std::size_t terminate_text(char (&buffer)[N]) noexcept {
    buffer[N - 1] = '\0';
    return std::strlen(buffer);
}

}  // namespace

JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(init)(JNIEnv* env, jobject, jobject initParam) {
    if (initParam == nullptr) return DL_ERR_INVALID_ARGUMENT;

    const ScopedObjectClass cls(env, initParam);
    if (cls.get() == nullptr) return DL_ERR_INVALID_ARGUMENT;
    const ScopedStringFields<3> strings(env, initParam, cls.get(), kInitStrings);
    jint save_tasks = 0;
    if (!strings.ok() || !read_field(env, initParam, cls.get(), names::kSaveTasks, &save_tasks)) {
        return DL_ERR_INVALID_ARGUMENT;
    }

    trov_dl_init_param param{};
    param.app_id = strings.c_str(0);
    param.app_version = strings.c_str(1);
    param.cfg_path = strings.c_str(2);
    param.save_tasks = static_cast<uint8_t>(save_tasks != 0 ? 1 : 0);
    return trov_dl_init(&param);
}

JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(uninit)(JNIEnv*, jobject) { return trov_dl_uninit(); }

JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(login)(JNIEnv* env, jobject, jstring text, jobject stringHolder) {
    if (stringHolder == nullptr) return DL_ERR_INVALID_ARGUMENT;

    const ScopedUtfChars chars(env, text);
    if (chars.failed()) return DL_ERR_INVALID_ARGUMENT;

    char buffer[kLoginBufferSize] = {};
    const jint rc = trov_dl_login(chars.c_str(), buffer);
    if (rc != 0) return rc;

    char scratch[modified_utf8_capacity(kLoginBufferSize - 1)];
    const jstring value = new_java_string(env, buffer, terminate_text(buffer), scratch, sizeof scratch);
    if (value == nullptr || !write_holder(env, stringHolder, value)) return DL_ERR_INVALID_ARGUMENT;
    return rc;
}

JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(version)(JNIEnv* env, jobject, jobject stringHolder) {
    if (stringHolder == nullptr) return DL_ERR_INVALID_ARGUMENT;

    char buffer[kVersionBufferSize] = {};
    int32_t length = kVersionBufferSize;
    const jint rc = trov_dl_version(buffer, &length);
    if (rc != 0) return rc;

    char scratch[modified_utf8_capacity(kVersionBufferSize - 1)];
    const jstring value = new_java_string(env, buffer, terminate_text(buffer), scratch, sizeof scratch);
    if (value == nullptr || !write_holder(env, stringHolder, value)) return DL_ERR_INVALID_ARGUMENT;
    return rc;
}
