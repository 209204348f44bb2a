// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The shared memory between the surrogate (the client) and its host: a header, then a fixed number
// of slots. The client makes the region and the host inherits it; both map it whole. Every field has
// the same size and offset in a 32-bit and a 64-bit process.
//
// A slot carries one calling thread's calls: a mailbox each way and a data area. The client passes the
// turn by raising to_host.turn, the host by raising to_client.turn to the same value. A turn's chunk
// travels in the mailbox itself when it is small (a scalar call's request and response: then a turn
// moves two cache lines), else in the data area, which the side whose turn it is owns. Each side spins
// briefly for its turn and then sleeps (a futex on the turn counter on Linux, an event per direction
// on Windows), after raising the sleeping flag of the mailbox it waits on so that the sender wakes it.
#ifndef JNI_PELORN_SURROGATE_CHANNEL_LAYOUT_H
#define JNI_PELORN_SURROGATE_CHANNEL_LAYOUT_H

#include <stddef.h>
#include <stdint.h>
#if defined(_MSC_VER)
#include <intrin.h>
#endif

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

// One direction of a slot: written by its sender, except `sleeping`, which its receiver raises.
struct alignas(64) Mailbox {
    uint32_t turn;             // turns passed this way
    uint32_t sleeping;         // 1 while the receiver waits asleep for a turn
    uint32_t length;           // bytes of this turn's chunk
    uint32_t more;             // 1: the message goes on in the next turn (the receiver passes an empty turn)
    uint8_t inline_data[112];  // the chunk itself, when it fits
};
constexpr uint32_t kInlineData = sizeof(Mailbox::inline_data);
static_assert(sizeof(Mailbox) == 128, "a mailbox is two cache lines");

struct alignas(64) SlotShared {
    Mailbox to_host;
    Mailbox to_client;
    alignas(64) uint32_t host_event;  // Windows: the host's handles of its event and the client's (made
    uint32_t client_event;            // by the client, duplicated into the host)
    alignas(64) uint8_t data[kSlotData];
};
static_assert(offsetof(SlotShared, to_client) == 128, "slot layout");
static_assert(offsetof(SlotShared, host_event) == 256, "slot layout");
static_assert(offsetof(SlotShared, data) == 320, "slot layout");
static_assert(sizeof(SlotShared) == 320 + kSlotData, "slot layout");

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
#if defined(_MSC_VER)
inline uint32_t shared_load(const uint32_t* p) {
    return static_cast<uint32_t>(
        _InterlockedCompareExchange(reinterpret_cast<volatile long*>(const_cast<uint32_t*>(p)), 0, 0));
}
inline void shared_store(uint32_t* p, uint32_t v) {
    _InterlockedExchange(reinterpret_cast<volatile long*>(p), static_cast<long>(v));
}
#else
inline uint32_t shared_load(const uint32_t* p) { return __atomic_load_n(p, __ATOMIC_SEQ_CST); }
inline void shared_store(uint32_t* p, uint32_t v) { __atomic_store_n(p, v, __ATOMIC_SEQ_CST); }
#endif

}  // namespace surrogate

#endif
