// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#include <windows.h>

#include "client/platform.h"

namespace surrogate {
namespace {

SRWLOCK g_start = SRWLOCK_INIT;
INIT_ONCE g_index_once = INIT_ONCE_STATIC_INIT;
DWORD g_index = FLS_OUT_OF_INDEXES;
void (*g_at_exit)(void*) = nullptr;

// A fiber-local value's callback runs when its thread ends.
void WINAPI run_at_exit(void* value) {
    if (value != nullptr) g_at_exit(value);
}
BOOL CALLBACK make_index(PINIT_ONCE, PVOID, PVOID*) {
    // The callback lives in this DLL: it stays loaded for the rest of the process.
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&run_at_exit), &self);
    g_index = FlsAlloc(&run_at_exit);
    return TRUE;
}

}  // namespace

void lock_start() { AcquireSRWLockExclusive(&g_start); }
void unlock_start() { ReleaseSRWLockExclusive(&g_start); }

void call_at_thread_exit(void (*at_exit)(void*), void* value) {
    g_at_exit = at_exit;
    InitOnceExecuteOnce(&g_index_once, &make_index, nullptr, nullptr);
    if (g_index != FLS_OUT_OF_INDEXES) FlsSetValue(g_index, value);
}

void sleep_ms(unsigned ms) { Sleep(ms); }

}  // namespace surrogate
