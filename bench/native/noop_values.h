// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The fixed answers of the benchmark's no-op engine.
#ifndef JNI_PELORN_BENCH_NOOP_VALUES_H
#define JNI_PELORN_BENCH_NOOP_VALUES_H

#include <stdint.h>

namespace jni_pelorn_bench {

inline constexpr char kLoginAnswer[] = "welcome";
inline constexpr char kVersionText[] = "pelorn-noop 1.0";
inline constexpr int64_t kTaskId = 0x1000;
// The value of every text key ("url", "save_path", "save_name").
inline constexpr char kInfoValue[] = "https://example.com/downloads/file-0001.bin";
inline constexpr uint64_t kTraffic[4] = {123456789, 23456789, 3456789, 456789};  // record order

}  // namespace jni_pelorn_bench

#endif
