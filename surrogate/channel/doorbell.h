// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Sleeping until a slot's turn counter moves, and waking the side that sleeps on it: a futex on the
// counter itself on Linux (process-shared, so that it works across the two processes and under
// user-mode qemu), an auto-reset event per direction on Windows.
#ifndef JNI_PELORN_SURROGATE_CHANNEL_DOORBELL_H
#define JNI_PELORN_SURROGATE_CHANNEL_DOORBELL_H

#include <stdint.h>
#if defined(_MSC_VER)
#include <intrin.h>
#endif

namespace surrogate {

enum class Sleep { kWoken, kTimedOut, kOtherEnded };

struct Doorbell {
#if defined(_WIN32)
    void* event = nullptr;          // what ring() sets, or sleep() waits for
    void* other_process = nullptr;  // sleep() also returns when this process ends (may be null)
#endif
    // Wakes a side sleeping on *word (after *word was changed).
    void ring(uint32_t* word) const;
    // Sleeps while *word is still `seen`, at most timeout_ms; may return early for no reason.
    Sleep sleep(uint32_t* word, uint32_t seen, unsigned timeout_ms) const;
};

// A brief pause inside a spin loop.
inline void spin_pause() {
#if defined(_MSC_VER)
    _mm_pause();
#elif defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

}  // namespace surrogate

#endif
