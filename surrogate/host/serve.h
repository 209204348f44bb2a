// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// A host thread's work: the calls of one slot, until the client closes it.
#ifndef JNI_PELORN_SURROGATE_HOST_SERVE_H
#define JNI_PELORN_SURROGATE_HOST_SERVE_H

#include "channel/doorbell.h"
#include "channel/layout.h"
#include "host/engine.h"

namespace surrogate {

// Returns when the client closes the slot. `mine` sleeps for the host's turn, `theirs` wakes the
// client.
void serve_slot(SlotShared* slot, const Engine& engine, Doorbell mine, Doorbell theirs);

}  // namespace surrogate

#endif
