// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Field reads and writes by exact name, on the object's runtime class, on every call. The JNI
// signature follows from the C++ type read or written, so a name can never meet the wrong one.
//
// A lookup that fails leaves the JVM's NoSuchFieldError pending; the helpers then make no further
// JNI call and report false, and the caller only gives back what it took.
#ifndef JNI_PELORN_FRAME_FIELDS_H
#define JNI_PELORN_FRAME_FIELDS_H

#include <jni.h>

#include "jni_pelorn/java_names.h"

namespace jni_pelorn::frame {

template <typename T>
struct FieldType;

template <>
struct FieldType<jint> {
    static constexpr const char kSignature[] = "I";
    static jint get(JNIEnv* env, jobject obj, jfieldID id) noexcept { return env->GetIntField(obj, id); }
    static void set(JNIEnv* env, jobject obj, jfieldID id, jint v) noexcept { env->SetIntField(obj, id, v); }
};

template <>
struct FieldType<jlong> {
    static constexpr const char kSignature[] = "J";
    static void set(JNIEnv* env, jobject obj, jfieldID id, jlong v) noexcept {
        env->SetLongField(obj, id, v);
    }
};

template <>
struct FieldType<jstring> {
    static constexpr const char kSignature[] = "Ljava/lang/String;";
    static jstring get(JNIEnv* env, jobject obj, jfieldID id) noexcept {
        return static_cast<jstring>(env->GetObjectField(obj, id));
    }
    static void set(JNIEnv* env, jobject obj, jfieldID id, jstring v) noexcept {
        env->SetObjectField(obj, id, v);
    }
};

// Reads the field `name` of type T of obj, whose runtime class is cls, into *out.
template <typename T>
bool read_field(JNIEnv* env, jobject obj, jclass cls, const char* name, T* out) noexcept {
    const jfieldID id = env->GetFieldID(cls, name, FieldType<T>::kSignature);
    if (id == nullptr) return false;
    *out = FieldType<T>::get(env, obj, id);
    return true;
}

// Writes value into the field `name` of type T of obj, whose runtime class is cls.
template <typename T>
bool write_field(JNIEnv* env, jobject obj, jclass cls, const char* name, T value) noexcept {
    const jfieldID id = env->GetFieldID(cls, name, FieldType<T>::kSignature);
    if (id == nullptr) return false;
    FieldType<T>::set(env, obj, id, value);
    return true;
}

// Writes value into the field "value" of a holder of any class. The holder's class reference is
// left to the JVM, which frees it when the native method returns.
template <typename T>
bool write_holder(JNIEnv* env, jobject holder, T value) noexcept {
    const jclass cls = env->GetObjectClass(holder);
    return cls != nullptr && write_field(env, holder, cls, names::kHolderValue, value);
}

}  // namespace jni_pelorn::frame

#endif
