// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The client's calls: each runs on the calling thread's own slot of the current host, with no lock
// shared by the calls. The host is started by the first call; once it has ended, every call returns
// DL_ERR_SURROGATE_HOST_ENDED until trov_dl_init starts a new one. When a start fails, every call
// returns its code until trov_dl_init tries again.
//
// A thread keeps its slot (and so its host thread: the engine sees one thread for it) until it ends.
// When every slot is held by a thread of its own, a call waits for one to be given back (by a thread
// that ends, or another such call), borrows it and gives it back.
//
// A host that ended leaves its shared region mapped and its record allocated, since a call on another
// thread may still be reading them: a few megabytes of address space, mostly never touched, per host
// that ended, for the rest of the process.
#ifndef JNI_PELORN_SURROGATE_CLIENT_SESSION_H
#define JNI_PELORN_SURROGATE_CLIENT_SESSION_H

#include <stdint.h>

#include <vector>

#include "channel/endpoint.h"
#include "client/pack.h"

namespace surrogate {

class Channel;

struct ThreadSlot {
    ThreadSlot(Channel* c, uint32_t i, const Endpoint& e) : channel(c), index(i), endpoint(e) {}
    Channel* channel;
    uint32_t index;
    Endpoint endpoint;
    std::vector<uint8_t> request;
    std::vector<uint8_t> response;
    bool borrowed = false;
};

// A slot for this call: 0, or the code the call returns.
int32_t acquire_slot(bool starts_host, ThreadSlot** slot);
// After the call: a broken channel marks its host ended; a borrowed slot is given back.
void finish_slot(ThreadSlot* slot, bool broken);

// Runs a call description (channel/calls.h) on the calling thread's slot.
template <class Describe>
int64_t forward(bool starts_host, Describe&& describe) {
    ThreadSlot* slot = nullptr;
    int32_t code = acquire_slot(starts_host, &slot);
    if (code != 0) return code;
    Pack pack(slot->endpoint, slot->request, slot->response);
    int64_t result = describe(pack);
    finish_slot(slot, pack.broken());
    return result;
}

// The current host's process id, or -1 (tests).
int64_t current_host_id();

}  // namespace surrogate

#endif
