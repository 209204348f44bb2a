// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

/**
 * A task's four traffic counters, as the library reports them for the info key {@code "traffic"}, as an
 * immutable value. The engine counts them as unsigned 64-bit numbers: each {@code long} here holds that
 * number's bits, so a counter of 2<sup>63</sup> or more reads as negative ({@link
 * Long#toUnsignedString(long)} shows it as the engine counted it).
 */
public final class Traffic {
    private final long originSize;
    private final long p2pSize;
    private final long p2sSize;
    private final long dcdnSize;

    private Traffic(long originSize, long p2pSize, long p2sSize, long dcdnSize) {
        this.originSize = originSize;
        this.p2pSize = p2pSize;
        this.p2sSize = p2sSize;
        this.dcdnSize = dcdnSize;
    }

    /**
     * Counters of the given values, as {@link Task#traffic()} would give them: for tests of code that
     * receives them.
     *
     * @param originSize bytes from the origin server (the bits of an unsigned number)
     * @param p2pSize bytes from peers (unsigned)
     * @param p2sSize bytes from P2S sources (unsigned)
     * @param dcdnSize bytes from the DCDN (unsigned)
     * @return the counters
     */
    public static Traffic of(long originSize, long p2pSize, long p2sSize, long dcdnSize) {
        return new Traffic(originSize, p2pSize, p2sSize, dcdnSize);
    }

    /**
     * Bytes from the origin server.
     *
     * @return the counter's bits (unsigned)
     */
    public long originSize() {
        return originSize;
    }

    /**
     * Bytes from peers.
     *
     * @return the counter's bits (unsigned)
     */
    public long p2pSize() {
        return p2pSize;
    }

    /**
     * Bytes from P2S sources.
     *
     * @return the counter's bits (unsigned)
     */
    public long p2sSize() {
        return p2sSize;
    }

    /**
     * Bytes from the DCDN.
     *
     * @return the counter's bits (unsigned)
     */
    public long dcdnSize() {
        return dcdnSize;
    }

    @Override
    public boolean equals(Object other) {
        if (!(other instanceof Traffic)) return false;
        Traffic o = (Traffic) other;
        return originSize == o.originSize && p2pSize == o.p2pSize && p2sSize == o.p2sSize
                && dcdnSize == o.dcdnSize;
    }

    @Override
    public int hashCode() {
        long h = originSize;
        h = 31 * h + p2pSize;
        h = 31 * h + p2sSize;
        h = 31 * h + dcdnSize;
        return Long.hashCode(h);
    }

    @Override
    public String toString() {
        return "Traffic[origin " + Long.toUnsignedString(originSize) + ", p2p " + Long.toUnsignedString(p2pSize)
                + ", p2s " + Long.toUnsignedString(p2sSize) + ", dcdn " + Long.toUnsignedString(dcdnSize) + "]";
    }
}
