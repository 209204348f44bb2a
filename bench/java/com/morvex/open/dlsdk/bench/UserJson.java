// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

import java.nio.charset.StandardCharsets;

/**
 * The getTaskInfo texts as a user's own binding would build them in Java, byte for byte the texts
 * the bridge stores (for valid UTF-8 values): compact, members in name order, control characters
 * escaped, nothing above 0x7F escaped.
 */
final class UserJson {
    private static final char[] HEX = "0123456789abcdef".toCharArray();

    private UserJson() {}

    /** {"key":"value"} from the engine's n value bytes. */
    static String text(String key, byte[] value, int n) {
        String s = new String(value, 0, n, StandardCharsets.UTF_8);
        StringBuilder b = new StringBuilder(s.length() + key.length() + 8);
        b.append("{\"").append(key).append("\":\"");
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            switch (c) {
                case '"': b.append("\\\""); break;
                case '\\': b.append("\\\\"); break;
                case '\b': b.append("\\b"); break;
                case '\f': b.append("\\f"); break;
                case '\n': b.append("\\n"); break;
                case '\r': b.append("\\r"); break;
                case '\t': b.append("\\t"); break;
                default:
                    if (c < 0x20) {
                        b.append("\\u00").append(HEX[c >> 4]).append(HEX[c & 0xF]);
                    } else {
                        b.append(c);
                    }
            }
        }
        return b.append("\"}").toString();
    }

    /** The four counters, given in record order (origin, p2p, p2s, dcdn), as unsigned numbers. */
    static String traffic(long origin, long p2p, long p2s, long dcdn) {
        return "{\"dcdn_size\":" + Long.toUnsignedString(dcdn) + ",\"origin_size\":" + Long.toUnsignedString(origin)
                + ",\"p2p_size\":" + Long.toUnsignedString(p2p) + ",\"p2s_size\":" + Long.toUnsignedString(p2s) + "}";
    }
}
