// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#include <windows.h>

#include "channel/doorbell.h"

namespace surrogate {

void Doorbell::ring(uint32_t*) const { SetEvent(static_cast<HANDLE>(event)); }

Sleep Doorbell::sleep(uint32_t*, uint32_t, unsigned timeout_ms) const {
    HANDLE handles[2] = {static_cast<HANDLE>(event), static_cast<HANDLE>(other_process)};
    DWORD count = other_process != nullptr ? 2 : 1;
    DWORD rc = WaitForMultipleObjects(count, handles, FALSE, timeout_ms);
    if (rc == WAIT_OBJECT_0 + 1) return Sleep::kOtherEnded;
    if (rc == WAIT_TIMEOUT) return Sleep::kTimedOut;
    return Sleep::kWoken;
}

}  // namespace surrogate
