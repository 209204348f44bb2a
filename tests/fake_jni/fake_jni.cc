// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#include "fake_jni.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <map>
#include <type_traits>
#include <utility>

namespace fake_jni {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// The function slots of JNINativeInterface_ in table order, after its four reserved slots.
// clang-format off
#define FAKE_JNI_FUNCTION_SLOTS(X)                                                                       \
    X(GetVersion) X(DefineClass) X(FindClass) X(FromReflectedMethod) X(FromReflectedField)               \
    X(ToReflectedMethod) X(GetSuperclass) X(IsAssignableFrom) X(ToReflectedField) X(Throw) X(ThrowNew)   \
    X(ExceptionOccurred) X(ExceptionDescribe) X(ExceptionClear) X(FatalError) X(PushLocalFrame)          \
    X(PopLocalFrame) X(NewGlobalRef) X(DeleteGlobalRef) X(DeleteLocalRef) X(IsSameObject) X(NewLocalRef) \
    X(EnsureLocalCapacity) X(AllocObject) X(NewObject) X(NewObjectV) X(NewObjectA) X(GetObjectClass)     \
    X(IsInstanceOf) X(GetMethodID) X(CallObjectMethod) X(CallObjectMethodV) X(CallObjectMethodA)         \
    X(CallBooleanMethod) X(CallBooleanMethodV) X(CallBooleanMethodA) X(CallByteMethod)                   \
    X(CallByteMethodV) X(CallByteMethodA) X(CallCharMethod) X(CallCharMethodV) X(CallCharMethodA)        \
    X(CallShortMethod) X(CallShortMethodV) X(CallShortMethodA) X(CallIntMethod) X(CallIntMethodV)        \
    X(CallIntMethodA) X(CallLongMethod) X(CallLongMethodV) X(CallLongMethodA) X(CallFloatMethod)         \
    X(CallFloatMethodV) X(CallFloatMethodA) X(CallDoubleMethod) X(CallDoubleMethodV)                     \
    X(CallDoubleMethodA) X(CallVoidMethod) X(CallVoidMethodV) X(CallVoidMethodA)                         \
    X(CallNonvirtualObjectMethod) X(CallNonvirtualObjectMethodV) X(CallNonvirtualObjectMethodA)          \
    X(CallNonvirtualBooleanMethod) X(CallNonvirtualBooleanMethodV) X(CallNonvirtualBooleanMethodA)       \
    X(CallNonvirtualByteMethod) X(CallNonvirtualByteMethodV) X(CallNonvirtualByteMethodA)                \
    X(CallNonvirtualCharMethod) X(CallNonvirtualCharMethodV) X(CallNonvirtualCharMethodA)                \
    X(CallNonvirtualShortMethod) X(CallNonvirtualShortMethodV) X(CallNonvirtualShortMethodA)             \
    X(CallNonvirtualIntMethod) X(CallNonvirtualIntMethodV) X(CallNonvirtualIntMethodA)                   \
    X(CallNonvirtualLongMethod) X(CallNonvirtualLongMethodV) X(CallNonvirtualLongMethodA)                \
    X(CallNonvirtualFloatMethod) X(CallNonvirtualFloatMethodV) X(CallNonvirtualFloatMethodA)             \
    X(CallNonvirtualDoubleMethod) X(CallNonvirtualDoubleMethodV) X(CallNonvirtualDoubleMethodA)          \
    X(CallNonvirtualVoidMethod) X(CallNonvirtualVoidMethodV) X(CallNonvirtualVoidMethodA) X(GetFieldID)  \
    X(GetObjectField) X(GetBooleanField) X(GetByteField) X(GetCharField) X(GetShortField) X(GetIntField) \
    X(GetLongField) X(GetFloatField) X(GetDoubleField) X(SetObjectField) X(SetBooleanField)              \
    X(SetByteField) X(SetCharField) X(SetShortField) X(SetIntField) X(SetLongField) X(SetFloatField)     \
    X(SetDoubleField) X(GetStaticMethodID) X(CallStaticObjectMethod) X(CallStaticObjectMethodV)          \
    X(CallStaticObjectMethodA) X(CallStaticBooleanMethod) X(CallStaticBooleanMethodV)                    \
    X(CallStaticBooleanMethodA) X(CallStaticByteMethod) X(CallStaticByteMethodV)                         \
    X(CallStaticByteMethodA) X(CallStaticCharMethod) X(CallStaticCharMethodV) X(CallStaticCharMethodA)   \
    X(CallStaticShortMethod) X(CallStaticShortMethodV) X(CallStaticShortMethodA) X(CallStaticIntMethod)  \
    X(CallStaticIntMethodV) X(CallStaticIntMethodA) X(CallStaticLongMethod) X(CallStaticLongMethodV)     \
    X(CallStaticLongMethodA) X(CallStaticFloatMethod) X(CallStaticFloatMethodV)                          \
    X(CallStaticFloatMethodA) X(CallStaticDoubleMethod) X(CallStaticDoubleMethodV)                       \
    X(CallStaticDoubleMethodA) X(CallStaticVoidMethod) X(CallStaticVoidMethodV) X(CallStaticVoidMethodA) \
    X(GetStaticFieldID) X(GetStaticObjectField) X(GetStaticBooleanField) X(GetStaticByteField)           \
    X(GetStaticCharField) X(GetStaticShortField) X(GetStaticIntField) X(GetStaticLongField)              \
    X(GetStaticFloatField) X(GetStaticDoubleField) X(SetStaticObjectField) X(SetStaticBooleanField)      \
    X(SetStaticByteField) X(SetStaticCharField) X(SetStaticShortField) X(SetStaticIntField)              \
    X(SetStaticLongField) X(SetStaticFloatField) X(SetStaticDoubleField) X(NewString) X(GetStringLength) \
    X(GetStringChars) X(ReleaseStringChars) X(NewStringUTF) X(GetStringUTFLength) X(GetStringUTFChars)   \
    X(ReleaseStringUTFChars) X(GetArrayLength) X(NewObjectArray) X(GetObjectArrayElement)                \
    X(SetObjectArrayElement) X(NewBooleanArray) X(NewByteArray) X(NewCharArray) X(NewShortArray)         \
    X(NewIntArray) X(NewLongArray) X(NewFloatArray) X(NewDoubleArray) X(GetBooleanArrayElements)         \
    X(GetByteArrayElements) X(GetCharArrayElements) X(GetShortArrayElements) X(GetIntArrayElements)      \
    X(GetLongArrayElements) X(GetFloatArrayElements) X(GetDoubleArrayElements)                           \
    X(ReleaseBooleanArrayElements) X(ReleaseByteArrayElements) X(ReleaseCharArrayElements)               \
    X(ReleaseShortArrayElements) X(ReleaseIntArrayElements) X(ReleaseLongArrayElements)                  \
    X(ReleaseFloatArrayElements) X(ReleaseDoubleArrayElements) X(GetBooleanArrayRegion)                  \
    X(GetByteArrayRegion) X(GetCharArrayRegion) X(GetShortArrayRegion) X(GetIntArrayRegion)              \
    X(GetLongArrayRegion) X(GetFloatArrayRegion) X(GetDoubleArrayRegion) X(SetBooleanArrayRegion)        \
    X(SetByteArrayRegion) X(SetCharArrayRegion) X(SetShortArrayRegion) X(SetIntArrayRegion)              \
    X(SetLongArrayRegion) X(SetFloatArrayRegion) X(SetDoubleArrayRegion) X(RegisterNatives)              \
    X(UnregisterNatives) X(MonitorEnter) X(MonitorExit) X(GetJavaVM) X(GetStringRegion)                  \
    X(GetStringUTFRegion) X(GetPrimitiveArrayCritical) X(ReleasePrimitiveArrayCritical)                  \
    X(GetStringCritical) X(ReleaseStringCritical) X(NewWeakGlobalRef) X(DeleteWeakGlobalRef)             \
    X(ExceptionCheck) X(NewDirectByteBuffer) X(GetDirectBufferAddress) X(GetDirectBufferCapacity)        \
    X(GetObjectRefType) X(GetModule)
// clang-format on

// Slots of later JDKs' headers (the static_assert below names any newer one that is missing here).
#if defined(JNI_VERSION_24)
#define FAKE_JNI_LATER_SLOTS(X) X(IsVirtualThread) X(GetStringUTFLengthAsLong)
#elif defined(JNI_VERSION_21)
#define FAKE_JNI_LATER_SLOTS(X) X(IsVirtualThread)
#else
#define FAKE_JNI_LATER_SLOTS(X)
#endif

#define FAKE_JNI_SLOT_NAME(name) #name,
// Slot names of the table, in order, for the trap messages.
constexpr const char* kSlotNames[] = {"reserved0", "reserved1", "reserved2", "reserved3",
                                      FAKE_JNI_FUNCTION_SLOTS(FAKE_JNI_SLOT_NAME)
                                          FAKE_JNI_LATER_SLOTS(FAKE_JNI_SLOT_NAME)};
#undef FAKE_JNI_SLOT_NAME

constexpr std::size_t kSlotCount = sizeof(JNINativeInterface_) / sizeof(void*);
static_assert(sizeof(JNINativeInterface_) % sizeof(void*) == 0, "the table is a row of pointers");
static_assert(std::size(kSlotNames) == kSlotCount, "every slot of the table is named");

std::string SlotName(std::size_t index) {
    return index < std::size(kSlotNames) ? kSlotNames[index] : "slot " + std::to_string(index);
}

enum class Kind { kClass, kObject, kString, kLongArray };

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::kClass:
            return "class";
        case Kind::kObject:
            return "object";
        case Kind::kString:
            return "String";
        case Kind::kLongArray:
            return "long[]";
    }
    return "?";
}

struct FieldValue {
    std::size_t reference = kNone;  // entity of an object-typed field, kNone for null
    std::int64_t number = 0;        // value of a primitive field
};

// Anything the Java heap holds.
struct Entity {
    Kind kind;
    std::string name;                // class name, or the label of an object, string or array
    std::vector<FieldSpec> fields;   // classes
    std::size_t cls = kNone;         // objects: their class
    std::vector<FieldValue> values;  // objects: one per field of the class
    std::string bytes;               // strings: modified UTF-8
    std::vector<jlong> longs;        // arrays
    bool fail = false;               // the scripted failure that fits the kind
};

struct Ref {
    std::size_t entity;
    std::string label;
    bool local;  // handed out by the fake; otherwise the test's (an argument of the code under test)
    bool deleted = false;
};

struct FieldIdBox {
    std::size_t cls;
    std::size_t index;
};

struct CharsLease {
    std::size_t string;
    std::string label;
    std::unique_ptr<char[]> bytes;
    bool released = false;
};

struct ElementsLease {
    std::size_t array;
    std::string label;
    std::vector<jlong> copy;
    jlong* elements = nullptr;
    bool pinned = false;
    bool released = false;
};

bool IsObjectSignature(const std::string& signature) {
    return !signature.empty() && (signature[0] == 'L' || signature[0] == '[');
}

std::string Hex(unsigned char byte) {
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string{kDigits[byte >> 4], kDigits[byte & 0xF]};
}

// Empty when the bytes are modified UTF-8 (one-byte forms 01..7F, C0 80 for U+0000, two- and
// three-byte forms that are not overlong, surrogates allowed), else what is wrong and where.
std::string CheckModifiedUtf8(const std::string& s) {
    auto at = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    auto is_cont = [&](std::size_t i) { return i < s.size() && (at(i) & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = at(i);
        const std::string where = " at byte " + std::to_string(i);
        if (b < 0x80) {
            ++i;
        } else if ((b & 0xE0) == 0xC0) {
            if (!is_cont(i + 1)) return "two-byte sequence without its continuation byte" + where;
            if (b < 0xC2 && !(b == 0xC0 && at(i + 1) == 0x80)) return "overlong two-byte sequence" + where;
            i += 2;
        } else if ((b & 0xF0) == 0xE0) {
            if (!is_cont(i + 1) || !is_cont(i + 2)) {
                return "three-byte sequence without its continuation bytes" + where;
            }
            if (b == 0xE0 && at(i + 1) < 0xA0) return "overlong three-byte sequence" + where;
            i += 3;
        } else if (b >= 0xF0) {
            return "byte " + Hex(b) + " (four-byte UTF-8 or no UTF-8 at all)" + where;
        } else {
            return "continuation byte " + Hex(b) + " without a lead byte" + where;
        }
    }
    return {};
}

// The JNIEnv handed out comes first, so a JNIEnv* leads back to the state that owns it.
struct EnvBox {
    JNIEnv env;
    FakeJvm::State* owner;
};
static_assert(std::is_standard_layout_v<EnvBox>, "a JNIEnv* must convert back to its EnvBox");

}  // namespace

struct FakeJvm::State {
    EnvBox env_box{};
    JNINativeInterface_ table{};

    std::vector<Entity> entities;
    std::deque<Ref> refs;
    std::map<const void*, Ref*> ref_of;
    std::deque<FieldIdBox> field_ids;
    std::map<std::pair<std::size_t, std::size_t>, FieldIdBox*> field_id_of;
    std::vector<std::unique_ptr<CharsLease>> chars;
    std::vector<std::unique_ptr<ElementsLease>> elements;

    std::vector<std::string> log;
    std::vector<std::string> violations;
    std::vector<std::string> deleted;
    std::vector<std::string> new_string_inputs;
    std::string pending;
    bool pin_elements = false;
    bool fail_new_string = false;
    int new_strings = 0;

    static State& Of(JNIEnv* env) { return *reinterpret_cast<EnvBox*>(env)->owner; }

    // --- references ---

    Ref* MakeRef(std::size_t entity, std::string label, bool local) {
        refs.push_back(Ref{entity, std::move(label), local});
        Ref* ref = &refs.back();
        ref_of[ref] = ref;
        return ref;
    }
    template <typename Handle>
    static Handle HandleOf(Ref* ref) {
        return reinterpret_cast<Handle>(ref);
    }

    // The test's own view of a handle: must be one of ours, alive.
    Entity& Peek(const void* handle) {
        auto it = ref_of.find(handle);
        if (handle == nullptr || it == ref_of.end() || it->second->deleted) {
            throw std::invalid_argument("fake JVM: not a live reference");
        }
        return entities[it->second->entity];
    }

    std::string Label(const void* handle) const {
        if (handle == nullptr) return "null";
        auto it = ref_of.find(handle);
        return it == ref_of.end() ? "<not a reference>" : it->second->label;
    }

    // A reference argument of a JNI call: non-null, one of ours, alive and of the expected kind.
    Ref* Use(const char* fn, const void* handle, Kind kind) {
        if (handle == nullptr) {
            Violation(std::string(fn) + ": null " + KindName(kind) + " reference");
            return nullptr;
        }
        auto it = ref_of.find(handle);
        if (it == ref_of.end()) {
            Violation(std::string(fn) + ": pointer that is no reference");
            return nullptr;
        }
        Ref* ref = it->second;
        if (ref->deleted) {
            Violation(std::string(fn) + ": deleted reference " + ref->label);
            return nullptr;
        }
        if (entities[ref->entity].kind != kind) {
            Violation(std::string(fn) + ": " + ref->label + " is no " + KindName(kind));
            return nullptr;
        }
        return ref;
    }

    // --- findings ---

    void Violation(std::string what) { violations.push_back(std::move(what)); }

    void Call(const char* fn, const std::string& args, bool allowed_while_pending = false) {
        log.push_back(std::string(fn) + "(" + args + ")");
        if (!pending.empty() && !allowed_while_pending) {
            Violation(std::string(fn) + " called while " + pending + " is pending");
        }
    }

    void Raise(const char* exception) {
        if (pending.empty()) pending = exception;
    }

    // --- fields ---

    FieldIdBox* FieldIdFor(std::size_t cls, std::size_t index) {
        auto key = std::make_pair(cls, index);
        auto it = field_id_of.find(key);
        if (it != field_id_of.end()) return it->second;
        field_ids.push_back(FieldIdBox{cls, index});
        return field_id_of[key] = &field_ids.back();
    }

    const FieldIdBox* FindFieldId(jfieldID id) const {
        for (const auto& box : field_ids) {
            if (reinterpret_cast<const void*>(&box) == reinterpret_cast<const void*>(id)) return &box;
        }
        return nullptr;
    }

    std::string FieldLabel(jfieldID id) const {
        if (id == nullptr) return "null";
        const FieldIdBox* box = FindFieldId(id);
        return box == nullptr ? "<not a field id>" : entities[box->cls].fields[box->index].name;
    }

    // The field that Get/Set<Type>Field reaches, after every check; null on a violation.
    // want: "I" or "J" for primitives, "L" for any object type.
    FieldValue* Access(const char* fn, jobject obj, jfieldID id, const char* want) {
        Ref* ref = Use(fn, obj, Kind::kObject);
        if (id == nullptr) {
            Violation(std::string(fn) + ": null field id");
            return nullptr;
        }
        const FieldIdBox* box = FindFieldId(id);
        if (box == nullptr) {
            Violation(std::string(fn) + ": pointer that is no field id");
            return nullptr;
        }
        if (ref == nullptr) return nullptr;
        Entity& object = entities[ref->entity];
        const FieldSpec& declared = entities[box->cls].fields[box->index];
        if (box->cls != object.cls) {
            Violation(std::string(fn) + ": field id " + entities[box->cls].name + "." + declared.name +
                      " used on an object of class " + entities[object.cls].name);
            return nullptr;
        }
        const bool fits =
            std::string(want) == "L" ? IsObjectSignature(declared.signature) : declared.signature == want;
        if (!fits) {
            Violation(std::string(fn) + ": field " + declared.name + " has signature " + declared.signature);
            return nullptr;
        }
        return &object.values[box->index];
    }

    // The field of an object by name, for the test's own reads and writes.
    FieldValue& TestField(const void* obj, std::string_view field, const char* want) {
        Entity& object = Peek(obj);
        if (object.kind != Kind::kObject) throw std::invalid_argument("fake JVM: not an object");
        const Entity& cls = entities[object.cls];
        for (std::size_t i = 0; i < cls.fields.size(); ++i) {
            if (cls.fields[i].name != field) continue;
            const bool fits = std::string(want) == "L" ? IsObjectSignature(cls.fields[i].signature)
                                                       : cls.fields[i].signature == want;
            if (!fits)
                throw std::invalid_argument("fake JVM: field " + std::string(field) + " has another type");
            return object.values[i];
        }
        throw std::invalid_argument("fake JVM: no field " + std::string(field) + " in " + cls.name);
    }
};

namespace {

using State = FakeJvm::State;

// --- the fourteen JNI functions ---

jclass JNICALL GetObjectClass(JNIEnv* env, jobject obj) {
    State& s = State::Of(env);
    s.Call("GetObjectClass", s.Label(obj));
    Ref* ref = s.Use("GetObjectClass", obj, Kind::kObject);
    if (ref == nullptr) return nullptr;
    const Entity& object = s.entities[ref->entity];
    if (object.fail) {
        s.Raise(kOutOfMemoryError);
        return nullptr;
    }
    return State::HandleOf<jclass>(s.MakeRef(object.cls, s.entities[object.cls].name, true));
}

jfieldID JNICALL GetFieldID(JNIEnv* env, jclass cls, const char* name, const char* sig) {
    State& s = State::Of(env);
    s.Call("GetFieldID", s.Label(cls) + "," + (name ? name : "null") + "," + (sig ? sig : "null"));
    Ref* ref = s.Use("GetFieldID", cls, Kind::kClass);
    if (name == nullptr || sig == nullptr) s.Violation("GetFieldID: null name or signature");
    if (ref == nullptr || name == nullptr || sig == nullptr) return nullptr;
    const Entity& klass = s.entities[ref->entity];
    for (std::size_t i = 0; i < klass.fields.size(); ++i) {
        if (klass.fields[i].name == name && klass.fields[i].signature == sig) {
            return reinterpret_cast<jfieldID>(s.FieldIdFor(ref->entity, i));
        }
    }
    s.Raise(kNoSuchFieldError);
    return nullptr;
}

jobject JNICALL GetObjectField(JNIEnv* env, jobject obj, jfieldID id) {
    State& s = State::Of(env);
    s.Call("GetObjectField", s.Label(obj) + "," + s.FieldLabel(id));
    FieldValue* value = s.Access("GetObjectField", obj, id, "L");
    if (value == nullptr || value->reference == kNone) return nullptr;
    return State::HandleOf<jobject>(s.MakeRef(value->reference, s.entities[value->reference].name, true));
}

jint JNICALL GetIntField(JNIEnv* env, jobject obj, jfieldID id) {
    State& s = State::Of(env);
    s.Call("GetIntField", s.Label(obj) + "," + s.FieldLabel(id));
    FieldValue* value = s.Access("GetIntField", obj, id, "I");
    return value == nullptr ? 0 : static_cast<jint>(value->number);
}

void JNICALL SetObjectField(JNIEnv* env, jobject obj, jfieldID id, jobject val) {
    State& s = State::Of(env);
    s.Call("SetObjectField", s.Label(obj) + "," + s.FieldLabel(id) + "," + s.Label(val));
    FieldValue* value = s.Access("SetObjectField", obj, id, "L");
    if (value == nullptr) return;
    if (val == nullptr) {
        value->reference = kNone;
        return;
    }
    if (Ref* ref = s.Use("SetObjectField", val, Kind::kString)) value->reference = ref->entity;
}

void JNICALL SetIntField(JNIEnv* env, jobject obj, jfieldID id, jint val) {
    State& s = State::Of(env);
    s.Call("SetIntField", s.Label(obj) + "," + s.FieldLabel(id) + "," + std::to_string(val));
    if (FieldValue* value = s.Access("SetIntField", obj, id, "I")) value->number = val;
}

void JNICALL SetLongField(JNIEnv* env, jobject obj, jfieldID id, jlong val) {
    State& s = State::Of(env);
    s.Call("SetLongField", s.Label(obj) + "," + s.FieldLabel(id) + "," + std::to_string(val));
    if (FieldValue* value = s.Access("SetLongField", obj, id, "J")) value->number = val;
}

const char* JNICALL GetStringUTFChars(JNIEnv* env, jstring str, jboolean* is_copy) {
    State& s = State::Of(env);
    s.Call("GetStringUTFChars", s.Label(str));
    if (is_copy != nullptr) s.Violation("GetStringUTFChars: isCopy is not null");
    Ref* ref = s.Use("GetStringUTFChars", str, Kind::kString);
    if (ref == nullptr) return nullptr;
    const Entity& string = s.entities[ref->entity];
    if (string.fail) {
        s.Raise(kOutOfMemoryError);
        return nullptr;
    }
    auto lease = std::make_unique<CharsLease>();
    lease->string = ref->entity;
    lease->label = ref->label;
    lease->bytes = std::make_unique<char[]>(string.bytes.size() + 1);
    std::memcpy(lease->bytes.get(), string.bytes.c_str(), string.bytes.size() + 1);
    if (is_copy != nullptr) *is_copy = JNI_TRUE;
    s.chars.push_back(std::move(lease));
    return s.chars.back()->bytes.get();
}

void JNICALL ReleaseStringUTFChars(JNIEnv* env, jstring str, const char* utf) {
    State& s = State::Of(env);
    s.Call("ReleaseStringUTFChars", s.Label(str), true);
    Ref* ref = s.Use("ReleaseStringUTFChars", str, Kind::kString);
    for (auto& lease : s.chars) {
        if (lease->bytes.get() != utf) continue;
        if (lease->released) {
            s.Violation("ReleaseStringUTFChars: characters of " + lease->label + " released twice");
        } else if (ref != nullptr && ref->entity != lease->string) {
            s.Violation("ReleaseStringUTFChars: characters of " + lease->label + " released against " +
                        ref->label);
        } else {
            lease->released = true;
            // Whoever reads them after this point reads garbage, as with a real JVM.
            std::size_t n = std::strlen(lease->bytes.get());
            std::memset(lease->bytes.get(), '#', n);
        }
        return;
    }
    s.Violation("ReleaseStringUTFChars: pointer not handed out by GetStringUTFChars");
}

jstring JNICALL NewStringUTF(JNIEnv* env, const char* utf) {
    State& s = State::Of(env);
    s.Call("NewStringUTF", "");
    if (utf == nullptr) {
        s.Violation("NewStringUTF: null bytes");
        return nullptr;
    }
    std::string bytes(utf);
    s.new_string_inputs.push_back(bytes);
    std::string problem = CheckModifiedUtf8(bytes);
    if (!problem.empty()) s.Violation("NewStringUTF: not modified UTF-8: " + problem);
    if (s.fail_new_string) {
        s.Raise(kOutOfMemoryError);
        return nullptr;
    }
    const std::string label = "NewString" + std::to_string(++s.new_strings);
    s.entities.push_back(Entity{Kind::kString, label, {}, kNone, {}, std::move(bytes), {}, false});
    return State::HandleOf<jstring>(s.MakeRef(s.entities.size() - 1, label, true));
}

jlong* JNICALL GetLongArrayElements(JNIEnv* env, jlongArray arr, jboolean* is_copy) {
    State& s = State::Of(env);
    s.Call("GetLongArrayElements", s.Label(arr));
    if (is_copy != nullptr) s.Violation("GetLongArrayElements: isCopy is not null");
    Ref* ref = s.Use("GetLongArrayElements", arr, Kind::kLongArray);
    if (ref == nullptr) return nullptr;
    Entity& array = s.entities[ref->entity];
    if (array.fail) {
        s.Raise(kOutOfMemoryError);
        return nullptr;
    }
    auto lease = std::make_unique<ElementsLease>();
    lease->array = ref->entity;
    lease->label = ref->label;
    lease->pinned = s.pin_elements;
    if (lease->pinned) {
        lease->elements = array.longs.data();  // never null: NewLongArray reserves room
    } else {
        // A distinct buffer, one element longer so that an empty array too gets a non-null pointer.
        lease->copy = array.longs;
        lease->copy.push_back(0);
        lease->elements = lease->copy.data();
    }
    if (is_copy != nullptr) *is_copy = lease->pinned ? JNI_FALSE : JNI_TRUE;
    s.elements.push_back(std::move(lease));
    return s.elements.back()->elements;
}

jsize JNICALL GetArrayLength(JNIEnv* env, jarray arr) {
    State& s = State::Of(env);
    s.Call("GetArrayLength", s.Label(arr));
    Ref* ref = s.Use("GetArrayLength", arr, Kind::kLongArray);
    return ref == nullptr ? 0 : static_cast<jsize>(s.entities[ref->entity].longs.size());
}

void JNICALL ReleaseLongArrayElements(JNIEnv* env, jlongArray arr, jlong* elems, jint mode) {
    State& s = State::Of(env);
    s.Call("ReleaseLongArrayElements", s.Label(arr) + "," + std::to_string(mode), true);
    Ref* ref = s.Use("ReleaseLongArrayElements", arr, Kind::kLongArray);
    if (mode != 0 && mode != JNI_COMMIT && mode != JNI_ABORT) {
        s.Violation("ReleaseLongArrayElements: mode " + std::to_string(mode));
        return;
    }
    for (auto& lease : s.elements) {
        if (lease->elements != elems || lease->released) continue;
        if (ref != nullptr && ref->entity != lease->array) {
            s.Violation("ReleaseLongArrayElements: elements of " + lease->label + " released against " +
                        ref->label);
            return;
        }
        std::vector<jlong>& longs = s.entities[lease->array].longs;
        if (!lease->pinned && mode != JNI_ABORT) {
            std::copy(lease->copy.begin(), lease->copy.begin() + static_cast<std::ptrdiff_t>(longs.size()),
                      longs.begin());
        }
        if (mode != JNI_COMMIT) lease->released = true;
        return;
    }
    s.Violation("ReleaseLongArrayElements: elements not handed out, or released already");
}

void JNICALL DeleteLocalRef(JNIEnv* env, jobject obj) {
    State& s = State::Of(env);
    s.Call("DeleteLocalRef", s.Label(obj), true);
    if (obj == nullptr) return;
    auto it = s.ref_of.find(obj);
    if (it == s.ref_of.end()) {
        s.Violation("DeleteLocalRef: pointer that is no reference");
        return;
    }
    Ref* ref = it->second;
    if (ref->deleted) {
        s.Violation("DeleteLocalRef: " + ref->label + " deleted twice");
    } else if (!ref->local) {
        s.Violation("DeleteLocalRef: " + ref->label + " is the caller's reference");
    } else {
        ref->deleted = true;
        s.deleted.push_back(ref->label);
    }
}

// --- every other slot ---

// A call of any other slot is recorded as a violation. Built with FAKE_JNI_TRAPS_RETURN (the Windows
// layer, where the code under test lives in a DLL with a C++ runtime of its own, so no exception may
// unwind through it), the trap then returns a zero or null of the slot's type; otherwise it throws
// UnexpectedJniCall. Each trap has its slot's exact type: a __stdcall function must remove exactly the
// arguments its caller pushed.
void Unexpected(JNIEnv* env, std::size_t index) {
    State& s = State::Of(env);
    const std::string what = "unexpected function " + SlotName(index);
    s.log.push_back(what);
    s.Violation(what);
#if !defined(FAKE_JNI_TRAPS_RETURN)
    throw UnexpectedJniCall(what);
#endif
}

template <std::size_t Index, typename Fn>
struct TrapOf;

template <std::size_t Index, typename R, typename... A>
struct TrapOf<Index, R(JNICALL*)(JNIEnv*, A...)> {
    static R JNICALL Fn(JNIEnv* env, A...) {
        Unexpected(env, Index);
        return R();
    }
};

// The variadic slots (Call<Type>Method, NewObject and their kin): the caller removes the arguments,
// whatever the declared convention.
template <std::size_t Index, typename R, typename... A>
struct TrapOf<Index, R(JNICALL*)(JNIEnv*, A..., ...)> {
    static R JNICALL Fn(JNIEnv* env, A..., ...) {
        Unexpected(env, Index);
        return R();
    }
};

void FillWithTraps(JNINativeInterface_& t) {
#define FAKE_JNI_TRAP(name) \
    t.name = &TrapOf<offsetof(JNINativeInterface_, name) / sizeof(void*), decltype(t.name)>::Fn;
    FAKE_JNI_FUNCTION_SLOTS(FAKE_JNI_TRAP)
    FAKE_JNI_LATER_SLOTS(FAKE_JNI_TRAP)
#undef FAKE_JNI_TRAP
}

}  // namespace

FakeJvm::FakeJvm() : state_(std::make_unique<State>()) {
    JNINativeInterface_& t = state_->table;
    FillWithTraps(t);  // the four reserved slots stay null
    t.GetObjectClass = &GetObjectClass;
    t.GetFieldID = &GetFieldID;
    t.GetObjectField = &GetObjectField;
    t.GetIntField = &GetIntField;
    t.SetObjectField = &SetObjectField;
    t.SetIntField = &SetIntField;
    t.SetLongField = &SetLongField;
    t.GetStringUTFChars = &GetStringUTFChars;
    t.ReleaseStringUTFChars = &ReleaseStringUTFChars;
    t.NewStringUTF = &NewStringUTF;
    t.GetLongArrayElements = &GetLongArrayElements;
    t.GetArrayLength = &GetArrayLength;
    t.ReleaseLongArrayElements = &ReleaseLongArrayElements;
    t.DeleteLocalRef = &DeleteLocalRef;
    state_->env_box.env.functions = &state_->table;
    state_->env_box.owner = state_.get();
}

FakeJvm::~FakeJvm() = default;

JNIEnv* FakeJvm::env() { return &state_->env_box.env; }

jclass FakeJvm::DefineClass(const std::string& name, const std::vector<FieldSpec>& fields) {
    state_->entities.push_back(Entity{Kind::kClass, name, fields, kNone, {}, {}, {}, false});
    return State::HandleOf<jclass>(state_->MakeRef(state_->entities.size() - 1, name, false));
}

jobject FakeJvm::NewObject(const std::string& label, jclass cls) {
    const Entity& klass = state_->Peek(cls);
    if (klass.kind != Kind::kClass) throw std::invalid_argument("fake JVM: not a class");
    auto cls_index = state_->ref_of.at(cls)->entity;
    std::vector<FieldValue> values(klass.fields.size());
    state_->entities.push_back(Entity{Kind::kObject, label, {}, cls_index, std::move(values), {}, {}, false});
    return State::HandleOf<jobject>(state_->MakeRef(state_->entities.size() - 1, label, false));
}

jstring FakeJvm::NewString(const std::string& label, std::string_view modified_utf8) {
    state_->entities.push_back(
        Entity{Kind::kString, label, {}, kNone, {}, std::string(modified_utf8), {}, false});
    return State::HandleOf<jstring>(state_->MakeRef(state_->entities.size() - 1, label, false));
}

jlongArray FakeJvm::NewLongArray(const std::string& label, const std::vector<jlong>& values) {
    state_->entities.push_back(Entity{Kind::kLongArray, label, {}, kNone, {}, {}, values, false});
    state_->entities.back().longs.reserve(values.size() + 1);
    return State::HandleOf<jlongArray>(state_->MakeRef(state_->entities.size() - 1, label, false));
}

void FakeJvm::SetField(jobject obj, std::string_view field, jstring value) {
    state_->TestField(obj, field, "L").reference =
        value == nullptr ? kNone : state_->ref_of.at(value)->entity;
}
void FakeJvm::SetField(jobject obj, std::string_view field, jint value) {
    state_->TestField(obj, field, "I").number = value;
}
void FakeJvm::SetField(jobject obj, std::string_view field, jlong value) {
    state_->TestField(obj, field, "J").number = value;
}

std::optional<std::string> FakeJvm::StringField(jobject obj, std::string_view field) const {
    const FieldValue& value = state_->TestField(obj, field, "L");
    if (value.reference == kNone) return std::nullopt;
    return state_->entities[value.reference].bytes;
}
jint FakeJvm::IntField(jobject obj, std::string_view field) const {
    return static_cast<jint>(state_->TestField(obj, field, "I").number);
}
jlong FakeJvm::LongField(jobject obj, std::string_view field) const {
    return state_->TestField(obj, field, "J").number;
}
std::vector<jlong> FakeJvm::LongArray(jlongArray arr) const { return state_->Peek(arr).longs; }

void FakeJvm::FailObjectClass(jobject obj) { state_->Peek(obj).fail = true; }
void FakeJvm::FailStringChars(jstring str) { state_->Peek(str).fail = true; }
void FakeJvm::FailNewStringUtf() { state_->fail_new_string = true; }
void FakeJvm::FailLongArrayElements(jlongArray arr) { state_->Peek(arr).fail = true; }
void FakeJvm::PinArrayElements(bool pin) { state_->pin_elements = pin; }

const std::vector<std::string>& FakeJvm::Log() const { return state_->log; }
const std::vector<std::string>& FakeJvm::Violations() const { return state_->violations; }
const std::string& FakeJvm::PendingException() const { return state_->pending; }
const std::vector<std::string>& FakeJvm::NewStringUtfInputs() const { return state_->new_string_inputs; }

std::vector<std::string> FakeJvm::LiveLocalRefs() const {
    std::vector<std::string> live;
    for (const Ref& ref : state_->refs) {
        if (ref.local && !ref.deleted) live.push_back(ref.label);
    }
    return live;
}

std::vector<std::string> FakeJvm::DeletedLocalRefs() const { return state_->deleted; }

std::vector<std::string> FakeJvm::UnreleasedStringChars() const {
    std::vector<std::string> open;
    for (const auto& lease : state_->chars) {
        if (!lease->released) open.push_back(lease->label);
    }
    return open;
}

std::vector<std::string> FakeJvm::UnreleasedArrayElements() const {
    std::vector<std::string> open;
    for (const auto& lease : state_->elements) {
        if (!lease->released) open.push_back(lease->label);
    }
    return open;
}

}  // namespace fake_jni
