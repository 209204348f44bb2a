// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The host on Windows: jni_pelorn-host.exe SECTION PIPE, two inherited handles (the shared region and
// the reading end of the control pipe). Loads the engine named in the region, reports whether it
// could, then starts a thread for each slot the client opens (a slot index, u32, on the pipe), with
// the slot's two events that the client duplicated into this process. Ends when the pipe breaks: the
// client's process ended.
#include <stdlib.h>
#include <windows.h>

#include <string>

#include "channel/layout.h"
#include "host/engine.h"
#include "host/serve.h"

namespace {

using surrogate::Doorbell;
using surrogate::Engine;
using surrogate::Region;

Engine g_engine;

void* lookup(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

DWORD WINAPI serve(void* p) {
    surrogate::SlotShared* slot = static_cast<surrogate::SlotShared*>(p);
    Doorbell mine;
    mine.event = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(slot->host_event));
    Doorbell theirs;
    theirs.event = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(slot->client_event));
    surrogate::serve_slot(slot, g_engine, mine, theirs);
    return 0;
}

HANDLE handle_argument(const wchar_t* text) {
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(wcstoul(text, nullptr, 10)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    // A library that fails to load says so to us, not in a dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HANDLE section = handle_argument(argv[1]);
    HANDLE pipe = handle_argument(argv[2]);
    void* view = MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, surrogate::kRegionSize);
    if (view == nullptr) return 3;
    CloseHandle(section);
    Region* region = static_cast<Region*>(view);
    if (region->header.magic != surrogate::kRegionMagic ||
        region->header.slot_count != surrogate::kSlotCount ||
        region->header.engine_path_length >= surrogate::kEnginePathMax) {
        return 3;
    }

    const char* path = reinterpret_cast<const char*>(region->header.engine_path);
    int length = static_cast<int>(region->header.engine_path_length);
    int n = MultiByteToWideChar(CP_UTF8, 0, path, length, nullptr, 0);
    std::wstring engine(static_cast<size_t>(n), L'\0');
    if (n != 0) MultiByteToWideChar(CP_UTF8, 0, path, length, &engine[0], n);
    // The engine's own dependencies are looked for in its folder first.
    HMODULE library =
        n != 0 ? LoadLibraryExW(engine.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) : nullptr;
    bool loaded = library != nullptr && surrogate::bind_engine(library, &lookup, g_engine);
    surrogate::shared_store(&region->header.host_status,
                            loaded ? surrogate::kHostReady : surrogate::kHostEngineUnloadable);
    if (!loaded) return 0;

    uint32_t index = 0;
    DWORD got = 0;
    while (ReadFile(pipe, &index, sizeof index, &got, nullptr) && got == sizeof index) {
        if (index >= surrogate::kSlotCount) break;
        HANDLE thread = CreateThread(nullptr, 1u << 20, &serve, &region->slots[index], 0, nullptr);
        if (thread == nullptr) break;
        CloseHandle(thread);
    }
    // The client is gone (or asked for the impossible): the engine's threads end with the process.
    ExitProcess(0);
}
