// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The shared memory between the surrogate (the client) and its host: a header, then a fixed number
// of slots. The client makes the region and the host inherits it; both map it whole. Every field has
// the same size and offset in a 32-bit and a 64-bit process.
//
// A slot carries one calling thread's calls. Its two turn counters say whose turn it is: the client
// passes the turn by raising to_host, the host by raising to_client to the same value; the side whose
// turn it is owns chunk_length, chunk_more and data. Each side spins briefly for its turn and then
// sleeps (a futex on the counter itself on Linux, an event per direction on Windows), after raising
// its *_sleeping flag so that the other side knows to wake it.
#ifndef JNI_PELORN_SURROGATE_CHANNEL_LAYOUT_H
#define JNI_PELORN_SURROGATE_CHANNEL_LAYOUT_H

#include <stddef.h>
#include <stdint.h>

namespace surrogate {

constexpr uint32_t kRegionMagic = 0x4A505331;  // "JPS1"
constexpr uint32_t kSlotCount = 512;
constexpr uint32_t kSlotData = 8192;
constexpr uint32_t kEnginePathMax = 16384;

// What the host reports in RegionHeader::host_status before its first byte on the control channel.
enum HostStatus : uint32_t {
    kHostStarting = 0,
    kHostReady = 1,
    kHostEngineUnloadable = 2,
};

struct alignas(64) SlotShared {
    alignas(64) uint32_t to_host;    // turns passed to the host
    uint32_t host_sleeping;          // 1 while the host waits asleep for its turn
    uint32_t host_event;             // Windows: the host's handle of its event (made by the client)
    alignas(64) uint32_t to_client;  // turns passed to the client
    uint32_t client_sleeping;        // 1 while the client waits asleep for its turn
    uint32_t client_event;           // Windows: the host's handle of the client's event
    alignas(64) uint32_t chunk_length;
    uint32_t chunk_more;  // 1: the message goes on in the next turn (the receiver passes an empty turn)
    alignas(64) uint8_t data[kSlotData];
};
static_assert(offsetof(SlotShared, to_client) == 64, "slot layout");
static_assert(offsetof(SlotShared, chunk_length) == 128, "slot layout");
static_assert(offsetof(SlotShared, data) == 192, "slot layout");
static_assert(sizeof(SlotShared) == 192 + kSlotData, "slot layout");

struct alignas(64) RegionHeader {
    uint32_t magic;
    uint32_t slot_count;
    uint32_t slot_size;
    uint32_t host_status;         // HostStatus, written by the host
    uint32_t engine_path_length;  // bytes of engine_path, UTF-8, no NUL
    uint8_t engine_path[kEnginePathMax];
};
static_assert(sizeof(RegionHeader) % 64 == 0, "slots start on a cache line");

struct Region {
    RegionHeader header;
    SlotShared slots[kSlotCount];
};
static_assert(offsetof(Region, slots) == sizeof(RegionHeader), "region layout");

constexpr size_t kRegionSize = sizeof(Region);

// Loads and stores of the shared words: sequentially consistent, so that "raise my counter, then look
// at your sleeping flag" on one side and "raise my sleeping flag, then look at your counter" on the
// other cannot both miss.
inline uint32_t shared_load(const uint32_t* p) { return __atomic_load_n(p, __ATOMIC_SEQ_CST); }
inline void shared_store(uint32_t* p, uint32_t v) { __atomic_store_n(p, v, __ATOMIC_SEQ_CST); }

}  // namespace surrogate

#endif
