// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// One side of a slot: sends and receives whole messages of any length, in chunks of at most the
// slot's data size. A message of several chunks goes one chunk a turn; the receiver answers each chunk
// but the last with an empty turn. The client sends the first message and then the two sides
// alternate: request, response, request...
#ifndef JNI_PELORN_SURROGATE_CHANNEL_ENDPOINT_H
#define JNI_PELORN_SURROGATE_CHANNEL_ENDPOINT_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "channel/doorbell.h"
#include "channel/layout.h"

namespace surrogate {

class Endpoint {
  public:
    enum class Side { kClient, kHost };
    // Asked after each sleep that timed out: true when the other side is known to be gone, and the
    // wait is given up.
    using GoneCheck = bool (*)(void* context);

    // `mine` sleeps on this side's event; `theirs` wakes the other side. Takes the slot's counters as
    // they stand: on the client side when no call is under way, on the host side before the client's
    // first turn is awaited.
    Endpoint(SlotShared* slot, Side side, Doorbell mine, Doorbell theirs, GoneCheck gone, void* context);

    // False when the other side is gone (its turn never came).
    bool send(const uint8_t* bytes, size_t size);
    bool receive(std::vector<uint8_t>& message);

  private:
    void pass_turn();
    bool await_turn();

    SlotShared* slot_;
    Mailbox* out_;              // what this side sends
    Mailbox* in_;               // what this side receives
    uint32_t* mine_;            // the counter this side raises
    uint32_t* theirs_;          // the counter this side waits on
    uint32_t* mine_sleeping_;   // raised while this side sleeps
    uint32_t* their_sleeping_;  // raised while the other side sleeps
    Doorbell mine_bell_;
    Doorbell their_bell_;
    GoneCheck gone_;
    void* context_;
    uint32_t passed_;   // turns this side passed
    uint32_t awaited_;  // the value of *theirs_ that gives this side its next turn
    bool client_;
};

// How long a side spins for its turn before it sleeps, and how long each sleep lasts at most.
constexpr unsigned kSpinRounds = 2000;
constexpr unsigned kSleepMs = 50;

}  // namespace surrogate

#endif
