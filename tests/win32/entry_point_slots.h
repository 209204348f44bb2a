// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The seventeen entry points' names as one list, and a slot of each, for the programs that take them
// from a DLL by name (the x86 and the x64 harness).
#ifndef JNI_PELORN_TESTS_WIN32_ENTRY_POINT_SLOTS_H
#define JNI_PELORN_TESTS_WIN32_ENTRY_POINT_SLOTS_H

// clang-format off
#define JNI_PELORN_ENTRY_POINTS(X)                                                            \
    X(init) X(uninit) X(login) X(version)                                                     \
    X(createP2spTask) X(startTask) X(stopTask) X(deleteTask)                                  \
    X(getTaskState) X(getUnfinishedTask) X(getFinishedTask) X(getTaskInfo)                    \
    X(setConcurrentTaskCount) X(setDownloadSpeedLimit) X(setUploadSpeedLimit)                 \
    X(setUploadSwitch) X(setDynamicLinkAcceleration)
// clang-format on

namespace jni_pelorn::dll_harness {

enum Slot {
#define JNI_PELORN_SLOT(name) k_##name,
    JNI_PELORN_ENTRY_POINTS(JNI_PELORN_SLOT)
#undef JNI_PELORN_SLOT
        kSlots
};

}  // namespace jni_pelorn::dll_harness

#endif
