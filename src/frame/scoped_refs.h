// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Scoped JNI resources: each takes one thing from the JVM in its constructor and gives it back in
// its destructor, so no path through an entry point can forget a release. None is copyable or
// movable; release order follows declaration order (last declared, first given back).
#ifndef JNI_PELORN_FRAME_SCOPED_REFS_H
#define JNI_PELORN_FRAME_SCOPED_REFS_H

#include <jni.h>

namespace jni_pelorn::frame {

// A local reference that the entry point must delete before it returns (the class of an input or
// state object). A null reference (the JVM handed out none) is not deleted.
template <typename T>
class ScopedLocalRef {
  public:
    ScopedLocalRef(JNIEnv* env, T ref) noexcept : env_(env), ref_(ref) {}
    ~ScopedLocalRef() {
        if (ref_ != nullptr) env_->DeleteLocalRef(ref_);
    }
    ScopedLocalRef(const ScopedLocalRef&) = delete;
    ScopedLocalRef& operator=(const ScopedLocalRef&) = delete;

    T get() const noexcept { return ref_; }

  private:
    JNIEnv* env_;
    T ref_;
};

// The runtime class of an object whose fields the entry point reads or writes, deleted on return.
class ScopedObjectClass : public ScopedLocalRef<jclass> {
  public:
    ScopedObjectClass(JNIEnv* env, jobject obj) noexcept : ScopedLocalRef(env, env->GetObjectClass(obj)) {}
};

// The modified UTF-8 characters of a Java String. A null String gives a null c_str() and takes
// nothing; a String whose characters the JVM cannot hand out also gives null, and failed() tells the
// two apart (the JVM then has an OutOfMemoryError pending).
class ScopedUtfChars {
  public:
    ScopedUtfChars(JNIEnv* env, jstring str) noexcept
        : env_(env), str_(str), chars_(str != nullptr ? env->GetStringUTFChars(str, nullptr) : nullptr) {}
    ~ScopedUtfChars() {
        if (chars_ != nullptr) env_->ReleaseStringUTFChars(str_, chars_);
    }
    ScopedUtfChars(const ScopedUtfChars&) = delete;
    ScopedUtfChars& operator=(const ScopedUtfChars&) = delete;

    const char* c_str() const noexcept { return chars_; }
    bool failed() const noexcept { return str_ != nullptr && chars_ == nullptr; }

  private:
    JNIEnv* env_;
    jstring str_;
    const char* chars_;
};

// The elements and length of a long[] that the engine writes task ids into, released with mode 0
// (copied back into the array where the JVM handed out a copy, then freed). A null array takes
// nothing: get() is null and size() is 0. When the JVM cannot hand out the elements, failed() is true
// and the length is not asked for.
class ScopedLongArrayElements {
  public:
    ScopedLongArrayElements(JNIEnv* env, jlongArray array) noexcept
        : env_(env),
          array_(array),
          elements_(array != nullptr ? env->GetLongArrayElements(array, nullptr) : nullptr),
          size_(elements_ != nullptr ? env->GetArrayLength(array) : 0) {}
    ~ScopedLongArrayElements() {
        if (elements_ != nullptr) env_->ReleaseLongArrayElements(array_, elements_, 0);
    }
    ScopedLongArrayElements(const ScopedLongArrayElements&) = delete;
    ScopedLongArrayElements& operator=(const ScopedLongArrayElements&) = delete;

    jlong* get() const noexcept { return elements_; }
    jsize size() const noexcept { return size_; }
    bool failed() const noexcept { return array_ != nullptr && elements_ == nullptr; }

  private:
    JNIEnv* env_;
    jlongArray array_;
    jlong* elements_;
    jsize size_;
};

}  // namespace jni_pelorn::frame

#endif
