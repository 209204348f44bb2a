// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Counting the bridge's own heap allocations, and failing one of them on purpose.
//
// The test executable replaces the global operator new and delete and, outside the sanitizer build,
// interposes malloc, calloc, realloc, free, aligned_alloc and posix_memalign (glibc's own functions do
// the work), so every heap allocation of the process passes a counter. Under the sanitizers, whose
// runtime owns the C allocator, only operator new and delete are replaced; they hand on to malloc and
// free, so the leak checker still sees every block. The counter runs only inside Measure(), and stands
// still while the fake JVM or the stand-in engine is at work: the engine's seventeen functions are
// wrapped at link time (--wrap; not for a bridge in a shared library of its own, whose engine calls
// are counted too) and the JNI functions are reached through CountingEnv, each of which
// pauses the counter for the duration of the call. What is left is the bridge's alone.
#ifndef JNI_PELORN_TESTS_ALLOC_COUNTING_H
#define JNI_PELORN_TESTS_ALLOC_COUNTING_H

#include <jni.h>

#include <utility>

namespace alloc_count {

struct Counts {
    long allocations;  // made: operator new, malloc, calloc, realloc, aligned_alloc, posix_memalign
    long frees;        // operator delete, free (null pointers not counted)
    long failed;       // refused on purpose (FailAllocation)
};

void Start();
Counts Stop();

// In the next measurement, the n-th allocation (from 1) fails: operator new throws std::bad_alloc,
// the C functions return null with ENOMEM. 0: none fails.
void FailAllocation(long n);

// Pauses the counter while it lives (nests).
class Paused {
  public:
    Paused() noexcept;
    ~Paused();
    Paused(const Paused&) = delete;
    Paused& operator=(const Paused&) = delete;
};

// What `call` allocates and frees itself, the JVM's and the engine's work left out.
template <typename F>
Counts Measure(F&& call) {
    Start();
    std::forward<F>(call)();
    return Stop();
}

// A JNIEnv in front of another one (the fake JVM's): every JNI function goes to the inner
// environment's function with the counter paused. Functions the bridge must not call reach the
// inner environment's traps.
class CountingEnv {
  public:
    explicit CountingEnv(JNIEnv* inner);
    CountingEnv(const CountingEnv&) = delete;
    CountingEnv& operator=(const CountingEnv&) = delete;

    JNIEnv* env() { return &box_.env; }

    struct Box {
        JNIEnv env;  // first, so a JNIEnv* leads back to its Box
        JNIEnv* inner;
    };

  private:
    JNINativeInterface_ table_{};
    Box box_{};
};

}  // namespace alloc_count

#endif
