// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import static org.junit.jupiter.api.Assertions.assertEquals;

import com.morvex.open.dlsdk.testing.FakeEngine;
import com.morvex.open.dlsdk.testing.FakeEngine.Fn;
import java.util.Collections;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/** getTaskInfo: the key table and the JSON texts, byte for byte. */
class TaskInfoTest extends ScriptedEngineFixture {
    // --- Keys --------------------------------------------------------------------------------------------

    @ParameterizedTest(name = "\"{0}\": area of {1} bytes")
    @CsvSource({"url, 4096", "save_path, 4096", "save_name, 4096", "traffic, 32"})
    void knownKeysReachTheEngineWithTheirArea(String key, long areaSize) {
        FakeEngine.setOutputLength(Fn.GET_TASK_INFO, 0);
        assertEquals(0, TrovDownloadAPI.getTaskInfo(-3, key, new StringHolder()));
        assertEquals(1, FakeEngine.callCount(Fn.GET_TASK_INFO));
        Bytes.assertBytes(Bytes.utf8(key), FakeEngine.lastString(Fn.GET_TASK_INFO, 0), "key");
        assertEquals(-3, FakeEngine.lastTaskId(Fn.GET_TASK_INFO));
        assertEquals(areaSize, FakeEngine.lastInt(Fn.GET_TASK_INFO));
    }

    @ParameterizedTest(name = "\"{0}\"")
    @ValueSource(strings = {"URL", "Url", "url ", " url", "", "ur", "urls", "save-path", "SAVE_NAME",
                            "Traffic", "traffic\u0000", "url\u0000x", "\u00fcrl"})
    void otherKeysAreRefusedWithoutAnEngineCall(String key) {
        StringHolder holder = new StringHolder("before");
        assertEquals(TrovDownloadAPI.DL_ERR_UNSUPPORTED_INFO_KEY,
                     TrovDownloadAPI.getTaskInfo(1, key, holder));
        assertEquals(0, FakeEngine.callCount(Fn.GET_TASK_INFO));
        assertEquals("before", holder.value);
    }

    // --- Text keys: the engine's value bytes and the text Java receives -------------------------------

    static final long NO_LENGTH = -1;

    /** The engine writes {@code bytes} and reports {@code length}; Java must receive {@code text}. */
    static final class TextCase {
        final String name;
        final String key;
        final byte[] bytes;
        final long length;
        final String text;

        TextCase(String name, String key, byte[] bytes, long length, String text) {
            this.name = name;
            this.key = key;
            this.bytes = bytes;
            this.length = length;
            this.text = text;
        }

        @Override
        public String toString() {
            return name;
        }
    }

    static final String X4096 = String.join("", Collections.nCopies(4096, "x"));
    static final byte[] LETTERS = Bytes.utf8("\u00e9t\u00e9 \u4e2d\u6587 \u0416");

    static List<TextCase> textCases() {
        return Lists.of(
                new TextCase("save_path", "save_path", Bytes.utf8("/data/a.bin"), 11,
                             "{\"save_path\":\"/data/a.bin\"}"),
                new TextCase("length 0", "url", Bytes.of(), 0, "{\"url\":\"\"}"),
                new TextCase("quotation mark", "save_name", Bytes.utf8("a\"b"), 3,
                             "{\"save_name\":\"a\\\"b\"}"),
                new TextCase("NUL inside the count", "save_name", Bytes.of('a', 0), 2,
                             "{\"save_name\":\"a\\u0000\"}"),
                new TextCase("bytes after a NUL up to the count", "url", Bytes.of('a', 0, 'b'), 3,
                             "{\"url\":\"a\\u0000b\"}"),
                new TextCase("bytes beyond the count are ignored", "url", Bytes.utf8("abcdef"), 3,
                             "{\"url\":\"abc\"}"),
                new TextCase("every short escape", "url",
                             Bytes.of('"', '\\', 0x08, 0x0C, '\n', '\r', '\t'), 7,
                             "{\"url\":\"\\\"\\\\\\b\\f\\n\\r\\t\"}"),
                new TextCase("0x01 and 0x1F", "url", Bytes.of(0x01, 'x', 0x1F), 3,
                             "{\"url\":\"\\u0001x\\u001f\"}"),
                new TextCase("DEL and slash unchanged", "url", Bytes.of(0x7F, '/', 'a', '/'), 4,
                             "{\"url\":\"\u007f/a/\"}"),
                new TextCase("non-ASCII letters unchanged", "save_name", LETTERS, LETTERS.length,
                             "{\"save_name\":\"\u00e9t\u00e9 \u4e2d\u6587 \u0416\"}"),
                new TextCase("U+1F600 unchanged", "save_name", Bytes.of('a', 0xF0, 0x9F, 0x98, 0x80), 5,
                             "{\"save_name\":\"a\uD83D\uDE00\"}"),
                new TextCase("length 4096 without NUL", "url", Bytes.repeat('x', 4096), 4096,
                             "{\"url\":\"" + X4096 + "\"}"),
                new TextCase("length above 4096 cut to 4096", "url", Bytes.repeat('x', 4096), 5000,
                             "{\"url\":\"" + X4096 + "\"}"),
                new TextCase("largest length cut to 4096", "save_path", Bytes.repeat('x', 4096), 0xFFFFFFFFL,
                             "{\"save_path\":\"" + X4096 + "\"}"),
                new TextCase("invalid UTF-8 byte", "url", Bytes.of('a', 0xFF, 'b'), 3,
                             "{\"url\":\"a\uFFFDb\"}"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("textCases")
    void textKeysGiveOneMemberObjects(TextCase c) {
        FakeEngine.setOutputBytes(Fn.GET_TASK_INFO, c.bytes);
        FakeEngine.setOutputLength(Fn.GET_TASK_INFO, c.length);
        StringHolder holder = new StringHolder("before");
        assertEquals(0, TrovDownloadAPI.getTaskInfo(1, c.key, holder));
        assertEquals(c.text, holder.value);
    }

    static Stream<Arguments> textKeysAndCodes() {
        return Stream.of("url", "save_path", "save_name")
                .flatMap(k -> Stream.of(1, -1, 9505).map(code -> Arguments.of(k, code)));
    }

    @ParameterizedTest(name = "\"{0}\", engine result {1}")
    @MethodSource("textKeysAndCodes")
    void aTextKeyFailureReturnsTheCodeAndLeavesTheHolder(String key, int code) {
        FakeEngine.setResult(Fn.GET_TASK_INFO, code);
        FakeEngine.setOutputBytes(Fn.GET_TASK_INFO, Bytes.utf8("value"));
        FakeEngine.setOutputLength(Fn.GET_TASK_INFO, 5);
        StringHolder holder = new StringHolder("before");
        assertEquals(code, TrovDownloadAPI.getTaskInfo(1, key, holder));
        assertEquals("before", holder.value);
    }

    // --- traffic: four unsigned counters, written whatever the engine says ----------------------------

    /** Counters in record order (origin, p2p, p2s, dcdn), or null when the engine writes none. */
    static final class TrafficCase {
        final String name;
        final long[] counters;
        final int result;
        final String text;

        TrafficCase(String name, long[] counters, int result, String text) {
            this.name = name;
            this.counters = counters;
            this.result = result;
            this.text = text;
        }

        @Override
        public String toString() {
            return name;
        }
    }

    static List<TrafficCase> trafficCases() {
        return Lists.of(
                new TrafficCase("1, 2, 3, 4", new long[] {1, 2, 3, 4}, 0,
                                "{\"dcdn_size\":4,\"origin_size\":1,\"p2p_size\":2,\"p2s_size\":3}"),
                new TrafficCase("all ones", new long[] {-1L, -1L, -1L, -1L}, 0,
                                "{\"dcdn_size\":18446744073709551615,\"origin_size\":18446744073709551615,"
                                        + "\"p2p_size\":18446744073709551615,"
                                        + "\"p2s_size\":18446744073709551615}"),
                new TrafficCase("top bit and zero", new long[] {Long.MIN_VALUE, 0, Long.MAX_VALUE, 10}, 0,
                                "{\"dcdn_size\":10,\"origin_size\":9223372036854775808,\"p2p_size\":0,"
                                        + "\"p2s_size\":9223372036854775807}"),
                new TrafficCase("engine error, nothing written", null, -4,
                                "{\"dcdn_size\":0,\"origin_size\":0,\"p2p_size\":0,\"p2s_size\":0}"),
                new TrafficCase("engine error after writing", new long[] {5, 6, 7, 8}, 7,
                                "{\"dcdn_size\":8,\"origin_size\":5,\"p2p_size\":6,\"p2s_size\":7}"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("trafficCases")
    void trafficGivesFourSortedMembersAfterEveryEngineCall(TrafficCase c) {
        FakeEngine.setResult(Fn.GET_TASK_INFO, c.result);
        if (c.counters != null) {
            long[] n = c.counters;
            FakeEngine.setOutputTraffic(n[0], n[1], n[2], n[3]);
        }
        StringHolder holder = new StringHolder("before");
        assertEquals(c.result, TrovDownloadAPI.getTaskInfo(1, "traffic", holder));
        assertEquals(c.text, holder.value);
    }
}
