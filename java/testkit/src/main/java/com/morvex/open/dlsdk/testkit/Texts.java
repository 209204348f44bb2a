// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.testkit;

import java.io.ByteArrayOutputStream;

/**
 * Texts as they travel to the engine and back through the native library: a Java text reaches the engine
 * as the JVM's modified UTF-8 (U+0000 as C0 80, a character outside the Basic Multilingual Plane as two
 * three-byte surrogates); what the engine stores comes back in a JSON text whose every maximal ill-formed
 * UTF-8 subpart became U+FFFD, so that such a character comes back as U+FFFD six times.
 */
final class Texts {
    /** The longest value of a text key the library reads from the engine, in bytes. */
    static final int MAX_INFO_VALUE = 4096;

    private Texts() {}

    /** The bytes of {@code text} in modified UTF-8. */
    static byte[] modifiedUtf8(String text) {
        ByteArrayOutputStream out = new ByteArrayOutputStream(text.length() + 8);
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c != 0 && c < 0x80) {
                out.write(c);
            } else if (c < 0x800) {
                out.write(0xC0 | (c >> 6));
                out.write(0x80 | (c & 0x3F));
            } else {
                out.write(0xE0 | (c >> 12));
                out.write(0x80 | ((c >> 6) & 0x3F));
                out.write(0x80 | (c & 0x3F));
            }
        }
        return out.toByteArray();
    }

    /** The text of UTF-8 {@code bytes}, each maximal ill-formed subpart U+FFFD. */
    static String decode(byte[] bytes, int length) {
        StringBuilder out = new StringBuilder(length);
        int i = 0;
        while (i < length) {
            int lead = bytes[i] & 0xFF;
            if (lead < 0x80) {
                out.append((char) lead);
                i++;
                continue;
            }
            int need;
            int low = 0x80;
            int high = 0xBF;
            int cp;
            if (lead >= 0xC2 && lead <= 0xDF) {
                need = 2;
                cp = lead & 0x1F;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                need = 3;
                cp = lead & 0x0F;
                if (lead == 0xE0) low = 0xA0;
                if (lead == 0xED) high = 0x9F;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                need = 4;
                cp = lead & 0x07;
                if (lead == 0xF0) low = 0x90;
                if (lead == 0xF4) high = 0x8F;
            } else {
                out.append('\uFFFD');
                i++;
                continue;
            }
            int k = 1;
            boolean valid = true;
            for (; k < need; k++) {
                if (i + k >= length) {
                    valid = false;
                    break;
                }
                int c = bytes[i + k] & 0xFF;
                if (c < low || c > high) {
                    valid = false;
                    break;
                }
                cp = (cp << 6) | (c & 0x3F);
                low = 0x80;
                high = 0xBF;
            }
            if (valid) {
                out.appendCodePoint(cp);
                i += need;
            } else {
                out.append('\uFFFD');
                i += k;
            }
        }
        return out.toString();
    }

    /** {@code {"key":"value"}}, compact, as the library writes it. */
    static String textJson(String key, String value) {
        StringBuilder b = new StringBuilder(value.length() + key.length() + 8);
        b.append("{\"").append(key).append("\":\"");
        for (int i = 0; i < value.length(); i++) {
            char c = value.charAt(i);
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
                        b.append(String.format("\\u%04x", (int) c));
                    } else {
                        b.append(c);
                    }
            }
        }
        return b.append("\"}").toString();
    }

    /** The four counters as the library writes them: unsigned, in ascending order of their names. */
    static String trafficJson(long origin, long p2p, long p2s, long dcdn) {
        return "{\"dcdn_size\":" + Long.toUnsignedString(dcdn) + ",\"origin_size\":" + Long.toUnsignedString(origin)
                + ",\"p2p_size\":" + Long.toUnsignedString(p2p) + ",\"p2s_size\":" + Long.toUnsignedString(p2s) + "}";
    }
}
