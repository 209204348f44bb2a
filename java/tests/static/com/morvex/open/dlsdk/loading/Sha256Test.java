// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.Random;
import org.junit.jupiter.api.Test;

/**
 * The loader's own SHA-256, which checks every natives file before it is loaded, against the JDK's: the
 * published test vectors, every length around the padding boundaries, and input fed in uneven pieces.
 */
class Sha256Test {
    private static byte[] ours(byte[] data, int piece) {
        Sha256 digest = new Sha256();
        for (int at = 0; at < data.length; at += piece) {
            digest.update(data, at, Math.min(piece, data.length - at));
        }
        return digest.digest();
    }

    private static byte[] jdk(byte[] data) throws NoSuchAlgorithmException {
        return MessageDigest.getInstance("SHA-256").digest(data);
    }

    @Test
    void publishedVectors() {
        String[][] vectors = {
            {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
            {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
            {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
             "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        };
        for (String[] v : vectors) {
            byte[] data = v[0].getBytes(StandardCharsets.US_ASCII);
            assertEquals(v[1], Contents.hex(ours(data, Math.max(1, data.length))), v[0]);
        }
    }

    @Test
    void everyLengthAndPieceSizeMatchesTheJdk() throws NoSuchAlgorithmException {
        Random random = new Random(20261216L);
        int[] pieces = {1, 3, 63, 64, 65, 4096};
        for (int length = 0; length <= 300; length++) {
            byte[] data = new byte[length];
            random.nextBytes(data);
            for (int piece : pieces) {
                assertArrayEquals(jdk(data), ours(data, piece), "length " + length + ", pieces of " + piece);
            }
        }
        byte[] large = new byte[1 << 20];
        random.nextBytes(large);
        assertArrayEquals(jdk(large), ours(large, 8191), "1 MiB");
    }
}
