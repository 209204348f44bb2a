// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#include <errno.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "channel/doorbell.h"

namespace surrogate {

// Not FUTEX_PRIVATE_FLAG: the two sides are two processes sharing the page.
void Doorbell::ring(uint32_t* word) const { syscall(SYS_futex, word, FUTEX_WAKE, 1, nullptr, nullptr, 0); }

Sleep Doorbell::sleep(uint32_t* word, uint32_t seen, unsigned timeout_ms) const {
    struct timespec timeout;
    timeout.tv_sec = static_cast<time_t>(timeout_ms / 1000);
    timeout.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1000000L;
    long rc = syscall(SYS_futex, word, FUTEX_WAIT, seen, &timeout, nullptr, 0);
    return rc != 0 && errno == ETIMEDOUT ? Sleep::kTimedOut : Sleep::kWoken;
}

}  // namespace surrogate
