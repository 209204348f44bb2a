// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#include "channel/endpoint.h"

#include <string.h>

namespace surrogate {

// Moves whole messages over one slot whose two sides take strict turns. send() and receive() touch
// the mailboxes and the data area only while holding the turn; pass_turn() gives it away by
// raising this side's counter, and await_turn() waits until the other counter reaches awaited_.
// With both counters at 7, each side first awaits 8; once the host has passed 8 it awaits 9.
Endpoint::Endpoint(SlotShared* slot, Side side, Doorbell mine, Doorbell theirs, GoneCheck gone, void* context)
    : slot_(slot),
      out_(side == Side::kClient ? &slot->to_host : &slot->to_client),
      in_(side == Side::kClient ? &slot->to_client : &slot->to_host),
      mine_(&out_->turn),
      theirs_(&in_->turn),
      mine_sleeping_(&in_->sleeping),
      their_sleeping_(&out_->sleeping),
      mine_bell_(mine),
      their_bell_(theirs),
      gone_(gone),
      context_(context),
      passed_(shared_load(mine_)),
      awaited_(passed_ + 1u),
      client_(side == Side::kClient) {}

void Endpoint::pass_turn() {
    ++passed_;
    // This store hands the slot over, so length, more and the chunk's bytes must all be written
    // before it.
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
        // The counter is looked at before the reason for waking, so a last turn passed by a side
        // that then ended still counts.
        if (shared_load(theirs_) == awaited_) return true;
        if (woke == Sleep::kOtherEnded) return false;
        if (woke == Sleep::kTimedOut && gone_ != nullptr && gone_(context_)) return false;
    }
}

// An empty message still takes one turn. 20000 bytes go as 8192, 8192 and 3616, with an empty turn
// awaited after each of the first two.
bool Endpoint::send(const uint8_t* bytes, size_t size) {
    size_t offset = 0;
    for (;;) {
        size_t chunk = size - offset < kSlotData ? size - offset : kSlotData;
        if (chunk != 0) memcpy(chunk <= kInlineData ? out_->inline_data : slot_->data, bytes + offset, chunk);
        offset += chunk;
        out_->length = static_cast<uint32_t>(chunk);
        out_->more = offset < size ? 1u : 0u;
        pass_turn();
        if (offset == size) return true;
        if (!await_turn()) return false;  // the receiver's empty turn
    }
}

bool Endpoint::receive(std::vector<uint8_t>& message) {
    message.clear();
    for (;;) {
        if (!await_turn()) return false;
        uint32_t chunk = in_->length;
        if (chunk > kSlotData) return false;  // not a message of ours
        const uint8_t* at = chunk <= kInlineData ? in_->inline_data : slot_->data;
        size_t had = message.size();
        message.resize(had + chunk);
        if (chunk != 0) memcpy(message.data() + had, at, chunk);
        // Returns still holding the turn, which this side's next send() uses up.
        if (in_->more == 0) return true;
        out_->length = 0;
        out_->more = 0;
        pass_turn();
    }
}

}  // namespace surrogate
