// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#include "client/session.h"

#include <atomic>
#include <new>

#include "channel/calls.h"
#include "client/host_process.h"
#include "client/platform.h"
#include "jni_pelorn/surrogate_codes.h"

namespace surrogate {

// One host process: its region, its slots' owners, and whether it has ended.
class Channel {
  public:
    HostProcess process;

    bool ended() const { return ended_.load(std::memory_order_acquire); }
    // Checks the process itself (without waiting) and marks the channel ended when it is.
    bool check_ended() {
        if (ended()) return true;
        if (!process.ended()) return false;
        mark_ended();
        return true;
    }
    void mark_ended() {
        if (!ended_.exchange(true)) process.reap();
    }
    static bool gone(void* channel) { return static_cast<Channel*>(channel)->check_ended(); }

    // A free slot, opened on the host; or null when every slot is taken or the host has ended.
    ThreadSlot* claim() {
        uint32_t start = hint_.fetch_add(1, std::memory_order_relaxed);
        for (uint32_t k = 0; k < kSlotCount; ++k) {
            uint32_t i = (start + k) % kSlotCount;
            bool expected = false;
            if (!claimed_[i].compare_exchange_strong(expected, true, std::memory_order_acq_rel,
                                                     std::memory_order_relaxed)) {
                continue;
            }
            Doorbell client;
            Doorbell host;
            if (!process.open_slot(i, client, host)) {
                mark_ended();
                release(i);
                return nullptr;
            }
            SlotShared* shared = &process.region()->slots[i];
            return new (std::nothrow)
                ThreadSlot(this, i, Endpoint(shared, Endpoint::Side::kClient, client, host, &gone, this));
        }
        return nullptr;
    }
    void release(uint32_t index) { claimed_[index].store(false, std::memory_order_release); }

  private:
    std::atomic<bool> ended_{false};
    std::atomic<uint32_t> hint_{0};
    std::atomic<bool> claimed_[kSlotCount] = {};
};

namespace {

std::atomic<Channel*> g_current{nullptr};
std::atomic<int32_t> g_start_failure{0};
thread_local ThreadSlot* t_slot = nullptr;

// Ends the slot's host thread (if the host still runs) and frees the slot.
void close_slot(ThreadSlot* slot) {
    Channel* channel = slot->channel;
    if (!channel->ended()) {
        Pack pack(slot->endpoint, slot->request, slot->response);
        pack.begin(kCloseSlot);
        pack.call([](const auto&) { return 0; });
        if (pack.broken()) channel->mark_ended();
        channel->release(slot->index);
    }
    delete slot;
}

void at_thread_exit(void* slot) {
    if (t_slot == slot) t_slot = nullptr;
    close_slot(static_cast<ThreadSlot*>(slot));
}

// The current channel, started where this call may start one: null with the call's code otherwise.
Channel* current_channel(bool starts_host, int32_t* code) {
    Channel* channel = g_current.load(std::memory_order_acquire);
    if (channel != nullptr && !channel->ended() && !starts_host) return channel;
    lock_start();
    channel = g_current.load(std::memory_order_acquire);
    bool usable = channel != nullptr && !(starts_host ? channel->check_ended() : channel->ended());
    if (!usable) {
        // A new host: at the first call ever, or for trov_dl_init.
        bool first = channel == nullptr && g_start_failure.load() == 0;
        if (!first && !starts_host) {
            *code = channel != nullptr ? DL_ERR_SURROGATE_HOST_ENDED : g_start_failure.load();
            unlock_start();
            return nullptr;
        }
        Channel* fresh = new (std::nothrow) Channel();
        Location where;
        int32_t started = DL_ERR_SURROGATE_HOST_UNAVAILABLE;
        if (fresh != nullptr && locate(where)) started = fresh->process.start(where);
        if (started != 0) {
            delete fresh;
            g_start_failure.store(started);
            g_current.store(nullptr, std::memory_order_release);
            *code = started;
            unlock_start();
            return nullptr;
        }
        g_start_failure.store(0);
        g_current.store(fresh, std::memory_order_release);
        channel = fresh;
    }
    unlock_start();
    return channel;
}

}  // namespace

int32_t acquire_slot(bool starts_host, ThreadSlot** out) {
    int32_t code = 0;
    Channel* channel = current_channel(starts_host, &code);
    if (channel == nullptr) return code;
    ThreadSlot* slot = t_slot;
    if (slot != nullptr && slot->channel == channel) {
        *out = slot;
        return 0;
    }
    if (slot != nullptr) {
        // Its host has ended: nothing to close there.
        t_slot = nullptr;
        call_at_thread_exit(&at_thread_exit, nullptr);
        close_slot(slot);
    }
    slot = channel->claim();
    if (slot != nullptr) {
        t_slot = slot;
        call_at_thread_exit(&at_thread_exit, slot);
    } else {
        // Every slot is held by a thread of its own: this call borrows the first one given back.
        while ((slot = channel->claim()) == nullptr) {
            if (channel->check_ended()) return DL_ERR_SURROGATE_HOST_ENDED;
            sleep_ms(1);
        }
        slot->borrowed = true;
    }
    *out = slot;
    return 0;
}

void finish_slot(ThreadSlot* slot, bool broken) {
    if (broken) slot->channel->mark_ended();
    if (slot->borrowed) close_slot(slot);
}

int64_t current_host_id() {
    Channel* channel = g_current.load(std::memory_order_acquire);
    return channel != nullptr ? channel->process.id() : -1;
}

}  // namespace surrogate
