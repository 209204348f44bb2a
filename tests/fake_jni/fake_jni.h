// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// A recording JNIEnv for the native tests.
//
// FakeJvm owns a real JNINativeInterface_ table whose fourteen implemented slots are exactly the JNI
// functions the bridge may call: GetObjectClass, GetFieldID, GetObjectField, GetIntField,
// SetObjectField, SetIntField, SetLongField, GetStringUTFChars, ReleaseStringUTFChars, NewStringUTF,
// GetLongArrayElements, GetArrayLength, ReleaseLongArrayElements, DeleteLocalRef. Every other slot is a
// trap: it records "unexpected function <name>" as a violation and throws UnexpectedJniCall; compiled
// with FAKE_JNI_TRAPS_RETURN, it returns a zero or null instead, so that no exception unwinds through
// code under test that lives in another module (the Windows DLL).
//
// Behind the table sits a small Java world: classes with named, typed fields, objects, strings (their
// modified UTF-8 bytes) and long arrays. References are opaque pointers to bookkeeping records, so the
// fake tells the caller's references ("argument" references made by the test) from the local
// references it hands out to the code under test, and knows which of those were deleted.
//
// Each JNI call is appended to Log() as readable text, for instance
//     GetObjectClass(param)
//     GetFieldID(InitParamClass,appId,Ljava/lang/String;)
//     SetLongField(holder,value,42)
//     ReleaseLongArrayElements(ids,0)
//     DeleteLocalRef(null)
// where each reference is shown by its label: the label the test gave it, the class name for a class
// reference, "NewString<n>" for the n-th string made by NewStringUTF.
//
// What the JVM would not forgive is collected in Violations(): a call other than a release or a
// DeleteLocalRef while an exception is pending; a field access with a null field id, a field id of
// another class or the wrong type; a stale, deleted or foreign reference; a non-null isCopy argument;
// characters or elements released twice, against another object or never handed out; a double
// DeleteLocalRef or the deletion of a caller's reference; NewStringUTF given bytes that are not
// modified UTF-8. Exceptions raised by the fake stay pending: the table has no slot that clears them.
#ifndef JNI_PELORN_TESTS_FAKE_JNI_H
#define JNI_PELORN_TESTS_FAKE_JNI_H

#include <jni.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fake_jni {

inline constexpr char kStringSignature[] = "Ljava/lang/String;";
inline constexpr char kNoSuchFieldError[] = "java/lang/NoSuchFieldError";
inline constexpr char kOutOfMemoryError[] = "java/lang/OutOfMemoryError";

// Thrown by a trap slot, after the call has been recorded (not with FAKE_JNI_TRAPS_RETURN).
class UnexpectedJniCall : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

struct FieldSpec {
    std::string name;
    std::string signature;  // "Ljava/lang/String;", "I", "J", or any other JNI signature
};

class FakeJvm {
  public:
    FakeJvm();
    ~FakeJvm();
    FakeJvm(const FakeJvm&) = delete;
    FakeJvm& operator=(const FakeJvm&) = delete;

    JNIEnv* env();

    // --- The Java world. Building and reading it is not logged and never a violation. ---

    // A class with instance fields; the returned reference is labelled with the class name.
    jclass DefineClass(const std::string& name, const std::vector<FieldSpec>& fields);
    // An object of the class, fields zero / null.
    jobject NewObject(const std::string& label, jclass cls);
    // A string whose modified UTF-8 form is exactly these bytes.
    jstring NewString(const std::string& label, std::string_view modified_utf8);
    jlongArray NewLongArray(const std::string& label, const std::vector<jlong>& values);

    void SetField(jobject obj, std::string_view field, jstring value);  // value may be null
    void SetField(jobject obj, std::string_view field, jint value);
    void SetField(jobject obj, std::string_view field, jlong value);

    // The bytes of the String in a field, or nothing when the field is null.
    std::optional<std::string> StringField(jobject obj, std::string_view field) const;
    jint IntField(jobject obj, std::string_view field) const;
    jlong LongField(jobject obj, std::string_view field) const;
    std::vector<jlong> LongArray(jlongArray arr) const;

    // --- Scripted failures. Each failing call leaves an exception pending. ---

    void FailObjectClass(jobject obj);           // GetObjectClass(obj) gives null, OutOfMemoryError
    void FailStringChars(jstring str);           // GetStringUTFChars(str) gives null, OutOfMemoryError
    void FailNewStringUtf();                     // every NewStringUTF gives null, OutOfMemoryError
    void FailLongArrayElements(jlongArray arr);  // GetLongArrayElements(arr) gives null, OutOfMemoryError
    // GetFieldID fails by itself (NoSuchFieldError) for a name the class lacks or a wrong signature.

    // Array elements are handed out as a copy (the default), so only a release in mode 0 or
    // JNI_COMMIT shows in the Java array; pinned, the code under test writes the array itself.
    void PinArrayElements(bool pin);

    // --- Findings ---

    const std::vector<std::string>& Log() const;
    const std::vector<std::string>& Violations() const;
    // The class name of the pending exception, empty when none is pending.
    const std::string& PendingException() const;
    // Local references handed out to the code under test: still alive, in the order they were made,
    // and deleted, in the order of deletion (labels).
    std::vector<std::string> LiveLocalRefs() const;
    std::vector<std::string> DeletedLocalRefs() const;
    // Labels of the strings and arrays whose characters or elements were handed out and not released.
    std::vector<std::string> UnreleasedStringChars() const;
    std::vector<std::string> UnreleasedArrayElements() const;
    // The bytes each NewStringUTF call was given (up to the terminating NUL), in order.
    const std::vector<std::string>& NewStringUtfInputs() const;

    struct State;

  private:
    std::unique_ptr<State> state_;
};

}  // namespace fake_jni

#endif
