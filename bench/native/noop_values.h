// The fixed answers of the benchmark's no-op engine, shared with the contract floors so that the
// floor of getTaskInfo hands the JVM a text of exactly the length ours builds.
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

// What getTaskInfo stores for "url" and "traffic", byte for byte.
inline constexpr char kUrlJson[] = "{\"url\":\"https://example.com/downloads/file-0001.bin\"}";
inline constexpr char kTrafficJson[] =
    "{\"dcdn_size\":456789,\"origin_size\":123456789,\"p2p_size\":23456789,\"p2s_size\":3456789}";

}  // namespace jni_pelorn_bench

#endif
