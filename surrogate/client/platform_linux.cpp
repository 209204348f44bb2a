// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#include <pthread.h>
#include <time.h>

#include "client/platform.h"

namespace surrogate {
namespace {

pthread_mutex_t g_start = PTHREAD_MUTEX_INITIALIZER;
pthread_once_t g_key_once = PTHREAD_ONCE_INIT;
pthread_key_t g_key;
void (*g_at_exit)(void*) = nullptr;

// A key's destructor runs only for a non-null value, so a thread whose last stored value is null
// ends without reaching g_at_exit.
void run_at_exit(void* value) { g_at_exit(value); }
void make_key() { pthread_key_create(&g_key, &run_at_exit); }

}  // namespace

void lock_start() { pthread_mutex_lock(&g_start); }
void unlock_start() { pthread_mutex_unlock(&g_start); }

void call_at_thread_exit(void (*at_exit)(void*), void* value) {
    g_at_exit = at_exit;
    // One key serves all threads, so it is created once; each thread then stores its own value
    // under it.
    pthread_once(&g_key_once, &make_key);
    pthread_setspecific(g_key, value);
}

void sleep_ms(unsigned ms) {
    // tv_nsec must stay below one second, hence the split: 1500 ms becomes 1 s and 500000000 ns.
    struct timespec pause = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

}  // namespace surrogate
