// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The String fields of an input object (InitParam, P2spTaskParam), read as a group: all references
// first, then the characters of each one that is not null. Given back in the order taken: characters
// first to last, then the references first to last (null ones included). The object's class is
// declared before the group by the caller, so it is deleted after it.
#ifndef JNI_PELORN_FRAME_STRING_FIELDS_H
#define JNI_PELORN_FRAME_STRING_FIELDS_H

#include <jni.h>

#include <cstddef>

#include "frame/fields.h"

namespace jni_pelorn::frame {

template <std::size_t N>
class ScopedStringFields {
  public:
    // Stops at the first failure (a field that cannot be found, characters the JVM cannot hand out);
    // ok() then is false and only what was taken is given back.
    ScopedStringFields(JNIEnv* env, jobject obj, jclass cls, const char* const (&names)[N]) noexcept
        : env_(env) {
        for (; read_ < N; ++read_) {
            if (!read_field(env, obj, cls, names[read_], &values_[read_])) return;
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (values_[i] == nullptr) continue;
            chars_[i] = env->GetStringUTFChars(values_[i], nullptr);
            if (chars_[i] == nullptr) return;
        }
        ok_ = true;
    }
    ~ScopedStringFields() {
        for (std::size_t i = 0; i < N; ++i) {
            if (chars_[i] != nullptr) env_->ReleaseStringUTFChars(values_[i], chars_[i]);
        }
        for (std::size_t i = 0; i < read_; ++i) env_->DeleteLocalRef(values_[i]);
    }
    ScopedStringFields(const ScopedStringFields&) = delete;
    ScopedStringFields& operator=(const ScopedStringFields&) = delete;

    bool ok() const noexcept { return ok_; }
    // The characters of field i, or null for a null String.
    const char* c_str(std::size_t i) const noexcept { return chars_[i]; }

  private:
    JNIEnv* env_;
    jstring values_[N] = {};
    const char* chars_[N] = {};
    std::size_t read_ = 0;
    bool ok_ = false;
};

}  // namespace jni_pelorn::frame

#endif
