// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import com.morvex.open.dlsdk.TrovDownloadAPI;

/**
 * A strict reader of the JSON text {@code getTaskInfo} gives: one compact object (no white space), whose
 * members are strings ({@code {"url":"..."}}) or unsigned decimal numbers of 64 bits (the four traffic
 * counters, in ascending order of their names). Strings take every escape of JSON, a pair of {@code \\u}
 * escapes for a character outside the Basic Multilingual Plane, and any character as itself but a
 * quotation mark, a reverse solidus, a control character below U+0020 and an unpaired surrogate. Anything
 * else is refused with an {@link IllegalStateException} that says where, without the text.
 */
final class InfoJson {
    private static final String[] TRAFFIC_NAMES = {"dcdn_size", "origin_size", "p2p_size", "p2s_size"};

    private final String text;
    private final long taskId;
    private final String key;
    private int at;

    private InfoJson(String text, long taskId, String key) {
        this.text = text;
        this.taskId = taskId;
        this.key = key;
    }

    /** The arguments of {@code getTaskInfo} as messages name them. */
    static String arguments(long taskId, String key) {
        return "task " + taskId + ", \"" + key + "\"";
    }

    /**
     * The value of the one member {@code key} of {@code {"key":"value"}}.
     *
     * @param text the text {@code getTaskInfo} gave for the task and the key
     */
    static String text(String text, long taskId, String key) {
        InfoJson r = new InfoJson(text, taskId, key);
        r.expect('{');
        r.name(key);
        String value = r.string();
        r.expect('}');
        r.end();
        return value;
    }

    /** The four counters of {@code {"dcdn_size":N,"origin_size":N,"p2p_size":N,"p2s_size":N}}. */
    static Traffic traffic(String text, long taskId) {
        InfoJson r = new InfoJson(text, taskId, TrovDownloadAPI.INFO_KEY_TRAFFIC);
        long[] n = new long[TRAFFIC_NAMES.length];
        r.expect('{');
        for (int i = 0; i < n.length; i++) {
            if (i > 0) r.expect(',');
            r.name(TRAFFIC_NAMES[i]);
            n[i] = r.unsigned();
        }
        r.expect('}');
        r.end();
        return Traffic.of(n[1], n[2], n[3], n[0]);
    }

    /** A member's name, matched in place (the library writes its names without escapes), and its colon. */
    private void name(String expected) {
        int start = at;
        int close = at + 1 + expected.length();
        if (close >= text.length() || text.charAt(at) != '"' || text.charAt(close) != '"'
                || !text.regionMatches(at + 1, expected, 0, expected.length())) {
            throw refused(start, "a member other than \"" + expected + "\"");
        }
        at = close + 1;
        expect(':');
    }

    private String string() {
        expect('"');
        StringBuilder out = null;  // only made for a string with escapes
        int runStart = at;
        while (true) {
            char c = next("an unterminated string");
            if (c == '"') {
                if (out == null) return text.substring(runStart, at - 1);
                return out.append(text, runStart, at - 1).toString();
            }
            if (c < 0x20) throw refused(at - 1, "an unescaped control character");
            if (Character.isHighSurrogate(c)) {
                if (at >= text.length() || !Character.isLowSurrogate(text.charAt(at))) {
                    throw refused(at - 1, "an unpaired surrogate");
                }
                at++;
            } else if (Character.isLowSurrogate(c)) {
                throw refused(at - 1, "an unpaired surrogate");
            } else if (c == '\\') {
                if (out == null) out = new StringBuilder();
                out.append(text, runStart, at - 1);
                out.append(escape());
                runStart = at;
            }
        }
    }

    /** The characters of one escape after its reverse solidus: one, or a surrogate pair. */
    private String escape() {
        int start = at - 1;
        char c = next("an unterminated escape");
        switch (c) {
            case '"': return "\"";
            case '\\': return "\\";
            case '/': return "/";
            case 'b': return "\b";
            case 'f': return "\f";
            case 'n': return "\n";
            case 'r': return "\r";
            case 't': return "\t";
            case 'u':
                char unit = hex4();
                if (Character.isLowSurrogate(unit)) throw refused(start, "an unpaired surrogate escape");
                if (!Character.isHighSurrogate(unit)) return String.valueOf(unit);
                if (!text.startsWith("\\u", at)) throw refused(start, "an unpaired surrogate escape");
                at += 2;
                char low = hex4();
                if (!Character.isLowSurrogate(low)) throw refused(start, "an unpaired surrogate escape");
                return new String(new char[] {unit, low});
            default:
                throw refused(start, "an unknown escape");
        }
    }

    private char hex4() {
        int value = 0;
        for (int i = 0; i < 4; i++) {
            char c = next("a cut \\u escape");
            int digit = c >= '0' && c <= '9' ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) throw refused(at - 1, "a \\u escape without four hex digits");
            value = value << 4 | digit;
        }
        return (char) value;
    }

    /** An unsigned decimal number below 2^64, without sign, fraction, exponent or leading zero. */
    private long unsigned() {
        int start = at;
        while (at < text.length() && text.charAt(at) >= '0' && text.charAt(at) <= '9') at++;
        int digits = at - start;
        if (digits == 0) throw refused(start, "a value other than an unsigned number");
        if (digits > 1 && text.charAt(start) == '0') throw refused(start, "a number with a leading zero");
        if (digits <= 18) {  // below 10^18: no overflow
            long value = 0;
            for (int i = start; i < at; i++) value = value * 10 + (text.charAt(i) - '0');
            return value;
        }
        try {
            return Long.parseUnsignedLong(text.substring(start, at));
        } catch (NumberFormatException e) {
            throw refused(start, "a number of more than 64 bits");
        }
    }

    private void expect(char c) {
        int start = at;
        if (next("a cut text") != c) throw refused(start, "no '" + c + "'");
    }

    private void end() {
        if (at != text.length()) throw refused(at, "text after the object");
    }

    private char next(String problem) {
        if (at >= text.length()) throw refused(at, problem);
        return text.charAt(at++);
    }

    private IllegalStateException refused(int offset, String problem) {
        return new IllegalStateException("getTaskInfo(" + arguments(taskId, key) + ") gave JSON this reader refuses: "
                + problem + " at offset " + offset + " of " + text.length());
    }
}
