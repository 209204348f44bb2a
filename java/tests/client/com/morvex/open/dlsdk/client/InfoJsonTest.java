// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.morvex.open.dlsdk.testing.FakeEngine;
import com.morvex.open.dlsdk.testing.FakeEngine.Fn;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.function.Function;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * Task info read through the library's JSON: the bytes an engine may store come back as the text it
 * meant, through the library's writer and the layer's reader; and texts the library never writes are
 * refused.
 */
class InfoJsonTest extends ScriptedEngineFixture {
    static final String X4096 = String.join("", Collections.nCopies(4096, "x"));

    static byte[] bytes(int... values) {
        byte[] b = new byte[values.length];
        for (int i = 0; i < values.length; i++) b[i] = (byte) values[i];
        return b;
    }

    static byte[] utf8(String s) {
        return s.getBytes(java.nio.charset.StandardCharsets.UTF_8);
    }

    static List<Arguments> texts() {
        return Arrays.asList(
                Arguments.of("a path", utf8("/data/a.bin"), "/data/a.bin"),
                Arguments.of("empty", bytes(), ""),
                Arguments.of("quotation mark and reverse solidus", utf8("a\"b\\c"), "a\"b\\c"),
                Arguments.of("every short escape", bytes('"', '\\', 0x08, 0x0C, '\n', '\r', '\t'),
                             "\"\\\b\f\n\r\t"),
                Arguments.of("other control characters", bytes(0x01, 'x', 0x1F, 0x00, 'y'),
                             "\u0001x\u001f\u0000y"),
                Arguments.of("DEL and solidus", bytes(0x7F, '/', 'a', '/'), "\u007f/a/"),
                Arguments.of("letters of other scripts", utf8("\u00e9t\u00e9 \u4e2d\u6587 \u0416"),
                             "\u00e9t\u00e9 \u4e2d\u6587 \u0416"),
                Arguments.of("outside the BMP", bytes('a', 0xF0, 0x9F, 0x98, 0x80, 0xF4, 0x8F, 0xBF, 0xBF),
                             "a\uD83D\uDE00\uDBFF\uDFFF"),
                Arguments.of("U+FFFD itself", utf8("\uFFFD"), "\uFFFD"),
                Arguments.of("invalid UTF-8 becomes U+FFFD", bytes('a', 0xFF, 'b', 0xC3), "a\uFFFDb\uFFFD"),
                Arguments.of("a cut four-byte sequence", bytes(0xF0, 0x9F, 0x98), "\uFFFD"),
                Arguments.of("the longest value", utf8(X4096), X4096));
    }

    static final List<Function<Task, String>> TEXT_GETTERS = Arrays.asList(Task::url, Task::savePath, Task::saveName);

    @ParameterizedTest(name = "{0}")
    @MethodSource("texts")
    void textsComeBackAsTheEngineStoredThem(String name, byte[] stored, String expected) {
        FakeEngine.setOutputBytes(Fn.GET_TASK_INFO, stored);
        FakeEngine.setOutputLength(Fn.GET_TASK_INFO, stored.length);
        for (Function<Task, String> getter : TEXT_GETTERS) assertEquals(expected, getter.apply(engine.task(1)));
    }

    @ParameterizedTest(name = "{0} {1} {2} {3}")
    @CsvSource({
        "1, 2, 3, 4",
        "0, 0, 0, 0",
        "-1, -1, -1, -1",
        "-9223372036854775808, 9223372036854775807, 0, 10",
    })
    void trafficCountersComeBackBitForBit(long origin, long p2p, long p2s, long dcdn) {
        FakeEngine.setOutputTraffic(origin, p2p, p2s, dcdn);
        Traffic traffic = engine.task(1).traffic();
        assertEquals(Arrays.asList(origin, p2p, p2s, dcdn),
                     Arrays.asList(traffic.originSize(), traffic.p2pSize(), traffic.p2sSize(), traffic.dcdnSize()));
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "{\"url\":\"a\\/b\"}                  | a/b",
        "{\"url\":\"\\u00E9\\u00e9\"}         | \u00e9\u00e9",
        "{\"url\":\"\\ud83d\\ude00\"}         | \uD83D\uDE00",
        "{\"url\":\"\\uD83D\\uDE00\\u0000x\"} | \uD83D\uDE00\u0000x",
    })
    void everyEscapeOfJsonIsRead(String json, String expected) {
        assertEquals(expected, InfoJson.text(json, 7, "url"));
    }

    @ParameterizedTest(name = "[{index}] {0}")
    @ValueSource(strings = {
        "", "{", "{}", "{\"url\":\"a\"", "{\"url\":\"a\"}x", " {\"url\":\"a\"}", "{\"url\": \"a\"}",
        "{\"URL\":\"a\"}", "{\"url\":\"a\",\"url\":\"b\"}", "{\"url\":1}", "{\"url\":\"a}",
        "{\"url\":\"\u0001\"}", "{\"url\":\"\\x\"}", "{\"url\":\"\\u12\"}", "{\"url\":\"\\u12g4\"}",
        "{\"url\":\"\\ud83d\"}", "{\"url\":\"\\ude00\"}", "{\"url\":\"\\ud83d\\u0041\"}", "{\"url\":\"\uD83D\"}",
        "{\"url\":\"\uDE00x\"}", "{\"url\":\"\\u\uFF10\uFF10\uFF10\uFF10\"}",
    })
    void textsTheLibraryNeverWritesAreRefused(String json) {
        IllegalStateException e = assertThrows(IllegalStateException.class, () -> InfoJson.text(json, 7, "url"));
        assertTrue(e.getMessage().startsWith("getTaskInfo(task 7, \"url\") gave JSON"), e.getMessage());
    }

    @ParameterizedTest(name = "{0}")
    @ValueSource(strings = {
        "{\"dcdn_size\":1,\"origin_size\":2,\"p2p_size\":3}",
        "{\"origin_size\":2,\"dcdn_size\":1,\"p2p_size\":3,\"p2s_size\":4}",
        "{\"dcdn_size\":01,\"origin_size\":2,\"p2p_size\":3,\"p2s_size\":4}",
        "{\"dcdn_size\":-1,\"origin_size\":2,\"p2p_size\":3,\"p2s_size\":4}",
        "{\"dcdn_size\":1.0,\"origin_size\":2,\"p2p_size\":3,\"p2s_size\":4}",
        "{\"dcdn_size\":18446744073709551616,\"origin_size\":2,\"p2p_size\":3,\"p2s_size\":4}",
        "{\"dcdn_size\":\"1\",\"origin_size\":2,\"p2p_size\":3,\"p2s_size\":4}",
        "{\"dcdn_size\":1,\"origin_size\":2,\"p2p_size\":3,\"p2s_size\":4,\"x\":5}",
    })
    void trafficTheLibraryNeverWritesIsRefused(String json) {
        assertThrows(IllegalStateException.class, () -> InfoJson.traffic(json, 7));
    }
}
