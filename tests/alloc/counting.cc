// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#include "counting.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "pelorn/trov_dl.h"

#if ALLOC_COUNT_C_ALLOCATOR
// glibc's allocator under its own names, so the interposed functions below can hand on to it.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* ptr, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* ptr);
}
#endif

namespace alloc_count {
namespace {

// The tests run on one thread; nothing else allocates while the counter runs.
bool active = false;
int paused = 0;
long attempts = 0;
long fail_at = 0;
Counts counts{};

// Notes an allocation about to be made; false when it is the one that must fail.
bool Admit() noexcept {
    if (!active || paused != 0) return true;
    if (++attempts == fail_at) {
        ++counts.failed;
        return false;
    }
    ++counts.allocations;
    return true;
}

#if ALLOC_COUNT_C_ALLOCATOR
void* OutOfMemory() noexcept {
    errno = ENOMEM;
    return nullptr;
}
#endif

void NoteFree(const void* ptr) noexcept {
    if (ptr != nullptr && active && paused == 0) ++counts.frees;
}

void* Allocate(std::size_t size, std::size_t alignment) noexcept {
    if (!Admit()) return nullptr;
    if (size == 0) size = 1;
#if ALLOC_COUNT_C_ALLOCATOR
    return alignment <= alignof(std::max_align_t) ? __libc_malloc(size) : __libc_memalign(alignment, size);
#else
    // The sanitizers' allocator, which tracks every block for leaks.
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
#endif
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
    void* p = Allocate(size, alignment);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void Release(void* ptr) noexcept {
    NoteFree(ptr);
#if ALLOC_COUNT_C_ALLOCATOR
    __libc_free(ptr);
#else
    std::free(ptr);
#endif
}

}  // namespace

void FailAllocation(long n) { fail_at = n; }

void Start() {
    counts = Counts{};
    attempts = 0;
    paused = 0;
    active = true;
}

Counts Stop() {
    active = false;
    fail_at = 0;
    return counts;
}

Paused::Paused() noexcept { ++paused; }
Paused::~Paused() { --paused; }

// --- CountingEnv --------------------------------------------------------------------------------------

namespace {

JNIEnv* Inner(JNIEnv* env) { return reinterpret_cast<CountingEnv::Box*>(env)->inner; }

// Forward<&JNINativeInterface_::F> calls the inner environment's F with the counter paused.
template <typename Slot>
struct Forwarder;

template <typename R, typename... A>
struct Forwarder<R(JNICALL*)(JNIEnv*, A...)> {
    template <R (JNICALL* JNINativeInterface_::*F)(JNIEnv*, A...)>
    static R JNICALL Forward(JNIEnv* env, A... args) {
        const Paused pause;
        JNIEnv* inner = Inner(env);
        return (inner->functions->*F)(inner, args...);
    }
};

#define COUNTING_ENV_FORWARD(name) \
    table.name = &Forwarder<decltype(JNINativeInterface_::name)>::Forward<&JNINativeInterface_::name>

constexpr std::size_t kSlotCount = sizeof(JNINativeInterface_) / sizeof(void*);

// Any other slot: the inner environment's function of the same slot, given the inner JNIEnv (the
// fake JVM's traps read nothing else, record the call and throw).
template <std::size_t Index>
void JNICALL Trap(JNIEnv* env) {
    const Paused pause;
    JNIEnv* inner = Inner(env);
    void (*trap)(JNIEnv*);
    std::memcpy(&trap, reinterpret_cast<const char*>(inner->functions) + Index * sizeof(void*), sizeof trap);
    trap(inner);
}

template <std::size_t... Index>
void FillWithTraps(JNINativeInterface_& table, std::index_sequence<Index...>) {
    void (*traps[])(JNIEnv*) = {&Trap<Index>...};
    for (std::size_t i = 4; i < sizeof...(Index); ++i) {  // the four reserved slots stay null
        std::memcpy(reinterpret_cast<char*>(&table) + i * sizeof(void*), &traps[i], sizeof(void*));
    }
}

}  // namespace

CountingEnv::CountingEnv(JNIEnv* inner) {
    JNINativeInterface_& table = table_;
    FillWithTraps(table, std::make_index_sequence<kSlotCount>{});
    COUNTING_ENV_FORWARD(GetObjectClass);
    COUNTING_ENV_FORWARD(GetFieldID);
    COUNTING_ENV_FORWARD(GetObjectField);
    COUNTING_ENV_FORWARD(GetIntField);
    COUNTING_ENV_FORWARD(SetObjectField);
    COUNTING_ENV_FORWARD(SetIntField);
    COUNTING_ENV_FORWARD(SetLongField);
    COUNTING_ENV_FORWARD(GetStringUTFChars);
    COUNTING_ENV_FORWARD(ReleaseStringUTFChars);
    COUNTING_ENV_FORWARD(NewStringUTF);
    COUNTING_ENV_FORWARD(GetLongArrayElements);
    COUNTING_ENV_FORWARD(GetArrayLength);
    COUNTING_ENV_FORWARD(ReleaseLongArrayElements);
    COUNTING_ENV_FORWARD(DeleteLocalRef);
    box_.env.functions = &table_;
    box_.inner = inner;
}

}  // namespace alloc_count

// --- the engine's functions, paused (linked with --wrap=trov_dl_...) -----------------------------------

#if ALLOC_COUNT_WRAP_ENGINE

#define COUNTING_ENGINE_WRAP(name, params, args) \
    int32_t __real_##name params;                \
    int32_t __wrap_##name params {               \
        const alloc_count::Paused pause;         \
        return __real_##name args;               \
    }

extern "C" {
COUNTING_ENGINE_WRAP(trov_dl_init, (const trov_dl_init_param* p), (p))
COUNTING_ENGINE_WRAP(trov_dl_uninit, (void), ())
COUNTING_ENGINE_WRAP(trov_dl_login, (const char* text, char* buffer), (text, buffer))
COUNTING_ENGINE_WRAP(trov_dl_version, (char* buffer, int32_t* length), (buffer, length))
COUNTING_ENGINE_WRAP(trov_dl_create_p2sp_task, (const trov_dl_p2sp_task_param* p, int64_t* id), (p, id))
COUNTING_ENGINE_WRAP(trov_dl_start_task, (int64_t id), (id))
COUNTING_ENGINE_WRAP(trov_dl_stop_task, (int64_t id), (id))
COUNTING_ENGINE_WRAP(trov_dl_delete_task, (int64_t id, int32_t flag), (id, flag))
COUNTING_ENGINE_WRAP(trov_dl_get_task_state, (int64_t id, trov_dl_task_state* s), (id, s))
COUNTING_ENGINE_WRAP(trov_dl_get_unfinished_tasks, (int64_t * ids, int32_t* count), (ids, count))
COUNTING_ENGINE_WRAP(trov_dl_get_finished_tasks, (int64_t * ids, int32_t* count), (ids, count))
COUNTING_ENGINE_WRAP(trov_dl_get_task_info, (int64_t id, const char* key, void* area, uint32_t* length),
                     (id, key, area, length))
COUNTING_ENGINE_WRAP(trov_dl_set_concurrent_task_count, (int32_t v), (v))
COUNTING_ENGINE_WRAP(trov_dl_set_download_speed_limit, (int32_t v), (v))
COUNTING_ENGINE_WRAP(trov_dl_set_upload_speed_limit, (int32_t v), (v))
COUNTING_ENGINE_WRAP(trov_dl_set_upload_switch, (int32_t v), (v))
COUNTING_ENGINE_WRAP(trov_dl_set_dynamic_link_acceleration, (int32_t v), (v))
}
#endif

// --- the C allocator, counted -------------------------------------------------------------------------

#if ALLOC_COUNT_C_ALLOCATOR
// Visible, so that shared libraries of the process (the shipped bridge, with its own C++ runtime)
// allocate through them too.
#pragma GCC visibility push(default)
extern "C" {
void* malloc(std::size_t size) noexcept {
    if (!alloc_count::Admit()) return alloc_count::OutOfMemory();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    if (!alloc_count::Admit()) return alloc_count::OutOfMemory();
    return __libc_calloc(count, size);
}
void* realloc(void* ptr, std::size_t size) noexcept {
    if (!alloc_count::Admit()) return alloc_count::OutOfMemory();
    return __libc_realloc(ptr, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    if (!alloc_count::Admit()) return alloc_count::OutOfMemory();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    if (!alloc_count::Admit()) return ENOMEM;
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* ptr) noexcept {
    alloc_count::NoteFree(ptr);
    __libc_free(ptr);
}
}
#pragma GCC visibility pop
#endif

// --- the C++ allocator, counted -----------------------------------------------------------------------

namespace {
constexpr std::size_t kPlain = alignof(std::max_align_t);
std::size_t Align(std::align_val_t a) { return static_cast<std::size_t>(a); }
}  // namespace

void* operator new(std::size_t n) { return alloc_count::AllocateOrThrow(n, kPlain); }
void* operator new[](std::size_t n) { return alloc_count::AllocateOrThrow(n, kPlain); }
void* operator new(std::size_t n, std::align_val_t a) { return alloc_count::AllocateOrThrow(n, Align(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return alloc_count::AllocateOrThrow(n, Align(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return alloc_count::Allocate(n, kPlain); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return alloc_count::Allocate(n, kPlain);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return alloc_count::Allocate(n, Align(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return alloc_count::Allocate(n, Align(a));
}

void operator delete(void* p) noexcept { alloc_count::Release(p); }
void operator delete[](void* p) noexcept { alloc_count::Release(p); }
void operator delete(void* p, std::size_t) noexcept { alloc_count::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { alloc_count::Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { alloc_count::Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { alloc_count::Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { alloc_count::Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { alloc_count::Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { alloc_count::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { alloc_count::Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { alloc_count::Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { alloc_count::Release(p); }
