// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#include "channel/endpoint.h"

#include <string.h>

namespace surrogate {

Endpoint::Endpoint(SlotShared* slot, Side side, Doorbell mine, Doorbell theirs, GoneCheck gone, void* context)
    : slot_(slot),
      mine_(side == Side::kClient ? &slot->to_host : &slot->to_client),
      theirs_(side == Side::kClient ? &slot->to_client : &slot->to_host),
      mine_sleeping_(side == Side::kClient ? &slot->client_sleeping : &slot->host_sleeping),
      their_sleeping_(side == Side::kClient ? &slot->host_sleeping : &slot->client_sleeping),
      mine_bell_(mine),
      their_bell_(theirs),
      gone_(gone),
      context_(context),
      passed_(shared_load(mine_)),
      awaited_(passed_ + 1u),
      client_(side == Side::kClient) {}

void Endpoint::pass_turn() {
    ++passed_;
    shared_store(mine_, passed_);
    if (shared_load(their_sleeping_) != 0) their_bell_.ring(mine_);
    // The client's turn comes back with the same count; the host's with the next one.
    awaited_ = client_ ? passed_ : passed_ + 1u;
}

bool Endpoint::await_turn() {
    for (unsigned i = 0; i < kSpinRounds; ++i) {
        if (shared_load(theirs_) == awaited_) return true;
        spin_pause();
    }
    for (;;) {
        shared_store(mine_sleeping_, 1);
        uint32_t seen = shared_load(theirs_);
        if (seen == awaited_) {
            shared_store(mine_sleeping_, 0);
            return true;
        }
        Sleep woke = mine_bell_.sleep(theirs_, seen, kSleepMs);
        shared_store(mine_sleeping_, 0);
        if (shared_load(theirs_) == awaited_) return true;
        if (woke == Sleep::kOtherEnded) return false;
        if (woke == Sleep::kTimedOut && gone_ != nullptr && gone_(context_)) return false;
    }
}

bool Endpoint::send(const uint8_t* bytes, size_t size) {
    size_t offset = 0;
    for (;;) {
        size_t chunk = size - offset < kSlotData ? size - offset : kSlotData;
        if (chunk != 0) memcpy(slot_->data, bytes + offset, chunk);
        offset += chunk;
        slot_->chunk_length = static_cast<uint32_t>(chunk);
        slot_->chunk_more = offset < size ? 1u : 0u;
        pass_turn();
        if (offset == size) return true;
        if (!await_turn()) return false;  // the receiver's empty turn
    }
}

bool Endpoint::receive(std::vector<uint8_t>& message) {
    message.clear();
    for (;;) {
        if (!await_turn()) return false;
        uint32_t chunk = slot_->chunk_length;
        if (chunk > kSlotData) return false;  // not a message of ours
        message.insert(message.end(), slot_->data, slot_->data + chunk);
        if (slot_->chunk_more == 0) return true;
        slot_->chunk_length = 0;
        slot_->chunk_more = 0;
        pass_turn();
    }
}

}  // namespace surrogate
