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
 *
 * <p>A slot is a plain {@link AtomicInteger}, a class of the JDK's: what a thread keeps of a handle in its
 * thread-local map holds no class of this library, so a thread of a container outliving an application
 * (a web application undeployed) keeps no class loader of it.
 */
final class InsideCalls {
    private final AtomicBoolean closed;
    private final Map<Thread, AtomicInteger> slots = new WeakHashMap<>();  // guarded by itself; a dead thread's goes
    private final ThreadLocal<AtomicInteger> own = ThreadLocal.withInitial(this::register);

    InsideCalls(AtomicBoolean closed) {
        this.closed = closed;
    }

    private AtomicInteger register() {
        AtomicInteger slot = new AtomicInteger();
        synchronized (slots) {
            slots.put(Thread.currentThread(), slot);
        }
        return slot;
    }

    /** The calling thread's slot, counted in, or null when the handle is closed (nothing to leave then). */
    AtomicInteger enter() {
        AtomicInteger slot = own.get();
        slot.set(slot.get() + 1);
        if (closed.get()) {
            leave(slot);
            return null;
        }
        return slot;
    }

    /** Counts the call out of the slot {@link #enter()} gave. */
    static void leave(AtomicInteger slot) {
        slot.lazySet(slot.get() - 1);
    }

    /** Once the closed flag is set: waits for every call inside to leave. */
    void awaitNone() {
        List<AtomicInteger> all;
        synchronized (slots) {
            all = new ArrayList<>(slots.values());
        }
        for (AtomicInteger slot : all) {
            while (slot.get() != 0) LockSupport.parkNanos(20_000L);
        }
    }
}
