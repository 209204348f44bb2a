// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

/**
 * SHA-256 (FIPS 180-4), which checks a file extracted from a natives jar against its descriptor. Here
 * rather than through MessageDigest: a JVM that has not used its security providers yet spends tens of
 * milliseconds starting them.
 */
final class Sha256 {
    private static final int[] K = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    private final int[] h = {
        0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    private final int[] w = new int[64];
    private final byte[] block = new byte[64];
    private int held;
    private long length;

    void update(byte[] bytes, int offset, int count) {
        length += count;
        int end = offset + count;
        if (held > 0) {
            int n = Math.min(64 - held, count);
            System.arraycopy(bytes, offset, block, held, n);
            held += n;
            offset += n;
            if (held < 64) return;
            compress(block, 0, 1);
            held = 0;
        }
        int blocks = (end - offset) / 64;
        compress(bytes, offset, blocks);
        offset += blocks * 64;
        System.arraycopy(bytes, offset, block, 0, end - offset);
        held = end - offset;
    }

    byte[] digest() {
        long bits = length * 8;
        byte[] pad = new byte[held < 56 ? 64 - held : 128 - held];
        pad[0] = (byte) 0x80;
        for (int i = 0; i < 8; i++) pad[pad.length - 1 - i] = (byte) (bits >>> (8 * i));
        update(pad, 0, pad.length);
        byte[] out = new byte[32];
        for (int i = 0; i < 32; i++) out[i] = (byte) (h[i / 4] >>> (24 - 8 * (i % 4)));
        return out;
    }

    /**
     * Hashes BLOCKS blocks of 64 bytes from B at O. One loop, which a cold JVM compiles while it runs, and
     * rotations written out, which the interpreter would otherwise run as calls.
     */
    private void compress(byte[] b, int o, int blocks) {
        int[] w = this.w;
        int h0 = h[0], h1 = h[1], h2 = h[2], h3 = h[3], h4 = h[4], h5 = h[5], h6 = h[6], h7 = h[7];
        for (int n = 0; n < blocks; n++) {
            for (int t = 0; t < 16; t++, o += 4) {
                w[t] = (b[o] << 24) | ((b[o + 1] & 0xff) << 16) | ((b[o + 2] & 0xff) << 8) | (b[o + 3] & 0xff);
            }
            for (int t = 16; t < 64; t++) {
                int x = w[t - 15];
                int y = w[t - 2];
                w[t] = w[t - 16] + ((x >>> 7 | x << 25) ^ (x >>> 18 | x << 14) ^ (x >>> 3)) + w[t - 7]
                    + ((y >>> 17 | y << 15) ^ (y >>> 19 | y << 13) ^ (y >>> 10));
            }
            int a = h0, c1 = h1, c = h2, d = h3, e = h4, f = h5, g = h6, k = h7;
            for (int t = 0; t < 64; t++) {
                int t1 = k + ((e >>> 6 | e << 26) ^ (e >>> 11 | e << 21) ^ (e >>> 25 | e << 7))
                    + ((e & f) ^ (~e & g)) + K[t] + w[t];
                int t2 = ((a >>> 2 | a << 30) ^ (a >>> 13 | a << 19) ^ (a >>> 22 | a << 10))
                    + ((a & c1) ^ (a & c) ^ (c1 & c));
                k = g;
                g = f;
                f = e;
                e = d + t1;
                d = c;
                c = c1;
                c1 = a;
                a = t1 + t2;
            }
            h0 += a;
            h1 += c1;
            h2 += c;
            h3 += d;
            h4 += e;
            h5 += f;
            h6 += g;
            h7 += k;
        }
        h[0] = h0;
        h[1] = h1;
        h[2] = h2;
        h[3] = h3;
        h[4] = h4;
        h[5] = h5;
        h[6] = h6;
        h[7] = h7;
    }
}
