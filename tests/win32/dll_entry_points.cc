// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The seventeen entry points as the native tests call them, taken from the shipped jni_pelorn.dll.
//
// The DLL is loaded with LoadLibrary and each entry point found with GetProcAddress under its
// stdcall-decorated name, whose byte count is worked out here from the entry point's JNI type. The
// definitions below replace the bridge's own: each one calls the DLL through a __stdcall pointer of
// the entry point's type, aimed at a checking trampoline that passes the call on and, around it,
// checks what the convention promises the caller: ESP back where it was before the arguments were
// pushed (the callee removed exactly its arguments) and EBX, ESI, EDI and EBP unchanged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "entry_point_slots.h"
#include "fake_jni.h"
#include "jni_pelorn/entry_points.h"

// What the trampoline works with: the target and its argument bytes in, the registers out. One call
// at a time: the test program has a single thread.
struct CheckedCall {
    std::uint32_t target;          // 0
    std::uint32_t arg_bytes;       // 4
    std::uint32_t caller_regs[4];  // 8: the caller's EBX, ESI, EDI, EBP
    std::uint32_t return_address;  // 24
    std::uint32_t args_esp;        // 28: ESP at the caller's first argument
    std::uint32_t after_esp;       // 32
    std::uint32_t after_regs[4];   // 36: EBX, ESI, EDI, EBP when the callee returned
};
static_assert(offsetof(CheckedCall, after_regs) == 36, "the trampoline's offsets");

extern "C" {
CheckedCall jni_pelorn_checked_call;
// Entered as a __stdcall function of jni_pelorn_checked_call.arg_bytes argument bytes: copies the
// arguments, loads EBX, ESI, EDI and EBP with marks, calls the target, records ESP and the four
// registers, then returns to its caller as the target should have, removing the arguments.
void jni_pelorn_checked_trampoline(void);
}

constexpr std::uint32_t kMarks[4] = {0x0B0B1001, 0x05051002, 0x0D0D1003, 0x0E0E1004};

asm(R"(
    .text
    .globl _jni_pelorn_checked_trampoline
_jni_pelorn_checked_trampoline:
    movl %ebx, _jni_pelorn_checked_call+8
    movl %esi, _jni_pelorn_checked_call+12
    movl %edi, _jni_pelorn_checked_call+16
    movl %ebp, _jni_pelorn_checked_call+20
    popl _jni_pelorn_checked_call+24
    movl %esp, _jni_pelorn_checked_call+28
    movl _jni_pelorn_checked_call+4, %ecx
    leal (%esp,%ecx), %esi
1:  testl %ecx, %ecx
    jz 2f
    subl $4, %esi
    pushl (%esi)
    subl $4, %ecx
    jmp 1b
2:  movl $0x0B0B1001, %ebx
    movl $0x05051002, %esi
    movl $0x0D0D1003, %edi
    movl $0x0E0E1004, %ebp
    call *_jni_pelorn_checked_call
    movl %esp, _jni_pelorn_checked_call+32
    movl %ebx, _jni_pelorn_checked_call+36
    movl %esi, _jni_pelorn_checked_call+40
    movl %edi, _jni_pelorn_checked_call+44
    movl %ebp, _jni_pelorn_checked_call+48
    movl _jni_pelorn_checked_call+28, %esp
    movl _jni_pelorn_checked_call+8, %ebx
    movl _jni_pelorn_checked_call+12, %esi
    movl _jni_pelorn_checked_call+16, %edi
    movl _jni_pelorn_checked_call+20, %ebp
    addl _jni_pelorn_checked_call+4, %esp
    jmp *_jni_pelorn_checked_call+24
)");

namespace jni_pelorn::win32 {

// The bytes a __stdcall function's arguments take on the stack: each rounded up to four.
template <typename Fn>
struct StdcallBytes;
template <typename R, typename... A>
struct StdcallBytes<R(JNICALL*)(A...)> {
    static constexpr unsigned value = (0u + ... + static_cast<unsigned>((sizeof(A) + 3) / 4 * 4));
};

using namespace dll_harness;  // the slots of the shared list of entry points

struct EntryPoint {
    std::string name;       // Java_..._init
    unsigned arg_bytes;     // from its JNI type
    std::string decorated;  // _Java_..._init@12
    FARPROC address;
};

// The shipped DLL, loaded once by its base name: Windows looks in the program's folder first, where
// it and pelorn.dll lie beside the program.
struct Dll {
    HMODULE module = nullptr;
    DWORD load_error = 0;
    EntryPoint entries[kSlots];

    Dll() {
        module = LoadLibraryA("jni_pelorn.dll");
        if (module == nullptr) load_error = GetLastError();
        int i = 0;
#define JNI_PELORN_FIND(fn)                                                                    \
    {                                                                                          \
        EntryPoint& e = entries[i++];                                                          \
        e.name = "Java_com_morvex_open_dlsdk_TrovDownloadAPI_" #fn;                            \
        e.arg_bytes = StdcallBytes<decltype(&JNI_PELORN_ENTRY(fn))>::value;                    \
        e.decorated = "_" + e.name + "@" + std::to_string(e.arg_bytes);                        \
        e.address = module == nullptr ? nullptr : GetProcAddress(module, e.decorated.c_str()); \
    }
        JNI_PELORN_ENTRY_POINTS(JNI_PELORN_FIND)
#undef JNI_PELORN_FIND
    }
};

const Dll& TheDll() {
    static const Dll dll;
    return dll;
}

// What differs from the convention after the last call through the trampoline; empty when nothing.
std::string ConventionFaults() {
    const CheckedCall& c = jni_pelorn_checked_call;
    static const char* const kNames[4] = {"EBX", "ESI", "EDI", "EBP"};
    std::ostringstream out;
    out << std::hex;
    if (c.after_esp != c.args_esp) {
        const long long left = static_cast<long long>(c.args_esp) - static_cast<long long>(c.after_esp);
        out << "ESP is 0x" << c.after_esp << " after the call, expected 0x" << c.args_esp << std::dec
            << " (the callee removed " << static_cast<long long>(c.arg_bytes) - left << " of " << c.arg_bytes
            << " argument bytes)" << std::hex << "; ";
    }
    for (int r = 0; r < 4; ++r) {
        if (c.after_regs[r] != kMarks[r]) {
            out << kNames[r] << " is 0x" << c.after_regs[r] << " after the call, was 0x" << kMarks[r] << "; ";
        }
    }
    return out.str();
}

// Calls target, of argument bytes arg_bytes, through a pointer of type Fn aimed at the trampoline.
template <typename Fn, typename... A>
jint CallChecked(std::uintptr_t target, unsigned arg_bytes, A... args) {
    jni_pelorn_checked_call = CheckedCall{};
    jni_pelorn_checked_call.target = static_cast<std::uint32_t>(target);
    jni_pelorn_checked_call.arg_bytes = arg_bytes;
    const Fn fn = reinterpret_cast<Fn>(&jni_pelorn_checked_trampoline);
    return fn(args...);
}

// The body of every definition below: the entry point of the DLL, called and checked.
template <typename Fn, typename... A>
jint Forward(Slot slot, A... args) {
    const EntryPoint& e = TheDll().entries[slot];
    if (e.address == nullptr) {
        ADD_FAILURE() << e.decorated << " is not exported by jni_pelorn.dll";
        return -1;
    }
    const jint rc = CallChecked<Fn>(reinterpret_cast<std::uintptr_t>(e.address), e.arg_bytes, args...);
    const std::string faults = ConventionFaults();
    if (!faults.empty()) ADD_FAILURE() << e.decorated << " broke the stdcall convention: " << faults;
    return rc;
}

}  // namespace jni_pelorn::win32

using jni_pelorn::win32::Forward;
#define JNI_PELORN_FORWARD(fn, ...) \
    return Forward<decltype(&JNI_PELORN_ENTRY(fn))>(jni_pelorn::win32::k_##fn, __VA_ARGS__)

#include "entry_point_forwarders.inc"

// Two callees that break the convention, for the check itself: one leaves its arguments on the stack
// (the C convention), one returns with EBX changed.
jint CdeclCallee(JNIEnv*, jobject) { return 7; }
extern "C" jint JNICALL jni_pelorn_ebx_clobbering_callee(JNIEnv*, jobject);
asm(R"(
    .text
_jni_pelorn_ebx_clobbering_callee@8:
    movl $0, %ebx
    movl $7, %eax
    ret $8
)");

namespace jni_pelorn::win32 {
namespace {

TEST(Win32Exports, TheShippedDllLoadsBesideItsEngine) {
    EXPECT_NE(TheDll().module, nullptr)
        << "LoadLibrary(jni_pelorn.dll) failed, error " << TheDll().load_error;
}

TEST(Win32Exports, EveryEntryPointUnderItsStdcallNameAndNoneUndecorated) {
    ASSERT_NE(TheDll().module, nullptr);
    for (const EntryPoint& e : TheDll().entries) {
        EXPECT_NE(e.address, nullptr) << e.decorated << " not found";
        const std::string bytes = "@" + std::to_string(e.arg_bytes);
        for (const std::string& other : {e.name, e.name + bytes, "_" + e.name}) {
            EXPECT_EQ(GetProcAddress(TheDll().module, other.c_str()), nullptr) << other << " is exported too";
        }
    }
}

TEST(Win32Convention, TheCheckSeesArgumentsLeftAndRegistersChanged) {
    using Fn = decltype(&JNI_PELORN_ENTRY(uninit));
    EXPECT_EQ(CallChecked<Fn>(reinterpret_cast<std::uintptr_t>(&CdeclCallee), 8, nullptr, nullptr), 7);
    EXPECT_NE(ConventionFaults().find("ESP is"), std::string::npos) << ConventionFaults();
    EXPECT_EQ(CallChecked<Fn>(reinterpret_cast<std::uintptr_t>(&jni_pelorn_ebx_clobbering_callee), 8, nullptr,
                              nullptr),
              7);
    EXPECT_EQ(ConventionFaults(), "EBX is 0x0 after the call, was 0xb0b1001; ");
}

// The fake JVM's traps, called from the DLL, must neither throw nor break the convention.
TEST(Win32Convention, TheFakeJvmsTrapsRecordAndReturn) {
    fake_jni::FakeJvm jvm;
    JNIEnv* env = jvm.env();
    using GetLength = decltype(env->functions->GetStringUTFLength);
    EXPECT_EQ(CallChecked<GetLength>(reinterpret_cast<std::uintptr_t>(env->functions->GetStringUTFLength), 8,
                                     env, jvm.NewString("s", "x")),
              0);
    EXPECT_EQ(ConventionFaults(), "");
    EXPECT_EQ(env->functions->CallIntMethod(env, nullptr, nullptr, 1, 2LL, 3.0),
              0);  // variadic: the C convention
    EXPECT_THAT(jvm.Violations(), ::testing::ElementsAre("unexpected function GetStringUTFLength",
                                                         "unexpected function CallIntMethod"));
}

}  // namespace
}  // namespace jni_pelorn::win32
