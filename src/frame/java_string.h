// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// A Java String from engine UTF-8 (see modified_utf8.h), made with NewStringUTF alone: text that is
// already modified UTF-8 goes to the JVM as it is; any other text is converted into the scratch
// buffer the caller provides on its stack.
#ifndef JNI_PELORN_FRAME_JAVA_STRING_H
#define JNI_PELORN_FRAME_JAVA_STRING_H

#include <jni.h>

#include <cstddef>

#include "frame/modified_utf8.h"

namespace jni_pelorn::frame {

// text[n] must be NUL. Returns null when the JVM could not make the String (an exception is then
// pending).
inline jstring new_java_string(JNIEnv* env, const char* text, std::size_t n, char* scratch,
                               std::size_t scratch_size) noexcept {
    if (is_plain_modified_utf8(text, n)) return env->NewStringUTF(text);
    to_modified_utf8(text, n, scratch, scratch_size);
    return env->NewStringUTF(scratch);
}

}  // namespace jni_pelorn::frame

#endif
