// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The little the client needs of threads, per platform.
#ifndef JNI_PELORN_SURROGATE_CLIENT_PLATFORM_H
#define JNI_PELORN_SURROGATE_CLIENT_PLATFORM_H

namespace surrogate {

// Held only while a host is started (never around a forwarded call).
void lock_start();
void unlock_start();

// Calls `at_exit(value)` when the calling thread ends.
void call_at_thread_exit(void (*at_exit)(void*), void* value);

void sleep_ms(unsigned ms);

}  // namespace surrogate

#endif
