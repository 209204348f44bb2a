// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.WeakHashMap;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.locks.LockSupport;

/**
 * The calls inside the engine of one handle, which its close waits for. Each thread counts its own calls
 * in a slot only it writes: entering is one volatile store (the one fence of the call) before the closed
 * flag is read, leaving an ordered store that needs no fence. Closing sets the flag, then waits for every
 * slot to read 0: a call either saw the flag and stayed out, or its slot is seen by the close.
 */
final class InsideCalls {
    /** One thread's count of its calls inside the engine. */
    static final class Slot extends AtomicInteger {
        private static final long serialVersionUID = 1L;

        void leave() {
            lazySet(get() - 1);
        }
    }

    private final AtomicBoolean closed;
    private final Map<Thread, Slot> slots = new WeakHashMap<>();  // guarded by itself; a dead thread's goes
    private final ThreadLocal<Slot> own = ThreadLocal.withInitial(this::register);

    InsideCalls(AtomicBoolean closed) {
        this.closed = closed;
    }

    private Slot register() {
        Slot slot = new Slot();
        synchronized (slots) {
            slots.put(Thread.currentThread(), slot);
        }
        return slot;
    }

    /** The calling thread's slot, counted in, or null when the handle is closed (nothing to leave then). */
    Slot enter() {
        Slot slot = own.get();
        slot.set(slot.get() + 1);
        if (closed.get()) {
            slot.leave();
            return null;
        }
        return slot;
    }

    /** Once the closed flag is set: waits for every call inside to leave. */
    void awaitNone() {
        List<Slot> all;
        synchronized (slots) {
            all = new ArrayList<>(slots.values());
        }
        for (Slot slot : all) {
            while (slot.get() != 0) LockSupport.parkNanos(20_000L);
        }
    }
}
