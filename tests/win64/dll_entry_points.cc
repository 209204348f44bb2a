// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The seventeen entry points as the native tests call them, taken from the x64 jni_pelorn.dll by
// their plain names (x64 has one calling convention and no decoration). The program runs twice: beside
// the x64 stand-in engine, and beside the surrogate (pelorn.dll with the test face, its 32-bit host,
// and the 32-bit stand-in engine in the folder above), where the same cases run over the whole chain.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <tlhelp32.h>

#include <string>

#include "entry_point_slots.h"
#include "fake_jni.h"
#include "jni_pelorn/entry_points.h"
#include "jni_pelorn/surrogate_codes.h"
#include "pelorn/trov_dl.h"

namespace jni_pelorn::win64 {

using namespace dll_harness;  // the slots of the shared list of entry points

struct Dll {
    HMODULE module = nullptr;
    DWORD load_error = 0;
    std::string names[kSlots];
    FARPROC addresses[kSlots] = {};

    Dll() {
        module = LoadLibraryA("jni_pelorn.dll");
        if (module == nullptr) load_error = GetLastError();
        int i = 0;
#define JNI_PELORN_FIND(fn)                                                                \
    names[i] = "Java_com_morvex_open_dlsdk_TrovDownloadAPI_" #fn;                          \
    addresses[i] = module == nullptr ? nullptr : GetProcAddress(module, names[i].c_str()); \
    ++i;
        JNI_PELORN_ENTRY_POINTS(JNI_PELORN_FIND)
#undef JNI_PELORN_FIND
    }
};

const Dll& TheDll() {
    static const Dll dll;
    return dll;
}

template <typename Fn, typename... A>
jint Forward(Slot slot, A... args) {
    FARPROC address = TheDll().addresses[slot];
    if (address == nullptr) {
        ADD_FAILURE() << TheDll().names[slot] << " is not exported by jni_pelorn.dll";
        return -1;
    }
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(address))(args...);
}

// The engine module the bridge is bound to, and whether it is the surrogate (its test hook).
HMODULE Engine() { return GetModuleHandleA("pelorn.dll"); }
template <typename Fn>
Fn EngineFunction(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(Engine(), name)));
}

}  // namespace jni_pelorn::win64

using jni_pelorn::win64::Forward;
#define JNI_PELORN_FORWARD(fn, ...) \
    return Forward<decltype(&JNI_PELORN_ENTRY(fn))>(jni_pelorn::win64::k_##fn, __VA_ARGS__)
#include "entry_point_forwarders.inc"

namespace jni_pelorn::win64 {
namespace {

TEST(Win64Exports, TheDllLoadsBesideItsEngine) {
    EXPECT_NE(TheDll().module, nullptr)
        << "LoadLibrary(jni_pelorn.dll) failed, error " << TheDll().load_error;
}

TEST(Win64Exports, EveryEntryPointUnderItsPlainNameAndNoneDecorated) {
    ASSERT_NE(TheDll().module, nullptr);
    for (int i = 0; i < kSlots; ++i) {
        EXPECT_NE(TheDll().addresses[i], nullptr) << TheDll().names[i] << " not found";
        EXPECT_EQ(GetProcAddress(TheDll().module, ("_" + TheDll().names[i]).c_str()), nullptr);
    }
}

// Over the surrogate: the host is a process of its own; killed, every call says so until init starts
// a new one. Beside the in-process engine there is nothing to check.
TEST(Win64Surrogate, AKilledHostEndsEveryCallUntilInitStartsANewOne) {
    auto host_id = EngineFunction<int64_t (*)(void)>("jni_pelorn_surrogate_test_host_id");
    if (host_id == nullptr) GTEST_SKIP() << "the engine beside the program is not the surrogate";
    auto version = EngineFunction<int32_t(TROV_DL_CALL*)(char*, int32_t*)>("trov_dl_version");
    auto init = EngineFunction<int32_t(TROV_DL_CALL*)(const trov_dl_init_param*)>("trov_dl_init");
    auto uninit = EngineFunction<int32_t(TROV_DL_CALL*)(void)>("trov_dl_uninit");
    char text[64] = {};
    int32_t length = sizeof text;
    ASSERT_EQ(version(text, &length), 0);
    EXPECT_STREQ(text, "pelorn-standin 1.0.0");
    int64_t host = host_id();
    ASSERT_GT(host, 0);
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(host));
    ASSERT_NE(process, nullptr);
    ASSERT_TRUE(TerminateProcess(process, 9));
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
    EXPECT_EQ(version(text, &length), DL_ERR_SURROGATE_HOST_ENDED);
    EXPECT_EQ(version(text, &length), DL_ERR_SURROGATE_HOST_ENDED);
    trov_dl_init_param p{"again", nullptr, nullptr, 0};
    EXPECT_EQ(init(&p), 0);
    EXPECT_NE(host_id(), host);
    EXPECT_EQ(uninit(), 0);
}

// The threads of a process, from a snapshot.
int ThreadsOf(DWORD process) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        count += entry.th32OwnerProcessID == process;
    }
    CloseHandle(snapshot);
    return count;
}

// Over the surrogate: when a calling thread ends (a fiber-local value's callback), its slot is closed
// and the host's thread for it ends; slots kept by ended threads would run out after 512 threads.
TEST(Win64Surrogate, AnEndedThreadsHostThreadEnds) {
    auto host_id = EngineFunction<int64_t (*)(void)>("jni_pelorn_surrogate_test_host_id");
    if (host_id == nullptr) GTEST_SKIP() << "the engine beside the program is not the surrogate";
    auto version = EngineFunction<int32_t(TROV_DL_CALL*)(char*, int32_t*)>("trov_dl_version");
    char text[64];
    int32_t length = sizeof text;
    ASSERT_EQ(version(text, &length), 0);  // this thread's slot, and its host thread
    const DWORD host = static_cast<DWORD>(host_id());
    const int before = ThreadsOf(host);
    ASSERT_GT(before, 0);
    struct Call {
        decltype(version) fn;
        int32_t result;
    } call{version, -1};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            Call* c = static_cast<Call*>(p);
            char t[64];
            int32_t n = sizeof t;
            c->result = c->fn(t, &n);
            return 0;
        },
        &call, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_EQ(call.result, 0);
    int after = ThreadsOf(host);
    for (int i = 0; i < 600 && after != before; ++i) {
        Sleep(100);
        after = ThreadsOf(host);
    }
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace jni_pelorn::win64
