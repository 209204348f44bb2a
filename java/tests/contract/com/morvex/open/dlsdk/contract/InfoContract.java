// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.contract;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.morvex.open.dlsdk.client.EngineException;
import com.morvex.open.dlsdk.client.Task;
import com.morvex.open.dlsdk.client.Traffic;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * A task's info texts as they come back from the engine through the library's JSON, and its traffic
 * counters. A text reaches the engine as the JVM's modified UTF-8, so U+0000 and a character outside the
 * Basic Multilingual Plane come back as U+FFFD for each byte of their ill-formed encoding.
 */
class InfoContract extends ContractFixture {
    static final String X4096 = String.join("", Collections.nCopies(4096, "x"));

    static List<Arguments> texts() {
        return Arrays.asList(
                Arguments.of("a path", "/data/a.bin", "/data/a.bin"),
                Arguments.of("quotation mark and reverse solidus", "a\"b\\c/", "a\"b\\c/"),
                Arguments.of("control characters", "\b\f\n\r\t\u0001\u001f\u007f", "\b\f\n\r\t\u0001\u001f\u007f"),
                Arguments.of("letters of other scripts", "\u00e9t\u00e9 \u4e2d\u6587 \u0416", "\u00e9t\u00e9 \u4e2d\u6587 \u0416"),
                Arguments.of("U+FFFD itself", "\uFFFD", "\uFFFD"),
                Arguments.of("U+0000", "a\u0000b", "a\uFFFD\uFFFDb"),
                Arguments.of("outside the BMP", "a\uD83D\uDE00", "a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"),
                Arguments.of("the longest value", X4096, X4096));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("texts")
    void textsComeBackAsTheEngineStoredThem(String name, String given, String expected) {
        Task task = engine.createTask("/d/" + given, given + ".bin", "https://example.com/" + given);
        if (given.length() < 4096) {
            assertEquals("https://example.com/" + expected, task.url());
            assertEquals("/d/" + expected, task.savePath());
            assertEquals(expected + ".bin", task.saveName());
        } else {
            assertEquals(7, assertThrows(EngineException.class, task::url).code(), "a value beyond 4096 bytes");
            Task named = engine.createTask("/d", given, "https://example.com/");
            assertEquals(expected, named.saveName());
        }
    }

    @ParameterizedTest(name = "acceleration {0}")
    @CsvSource({"false", "true"})
    void trafficCountersSplitWhatWasDownloaded(boolean accelerated) {
        engine.setDynamicLinkAcceleration(accelerated);
        Task task = startedTask("t.bin");
        assertEquals(Traffic.of(0, 0, 0, 0), task.traffic());
        ENGINE.advance(60_000);  // one step of the engine: the whole download at once
        long b = task.status().downloadedSize();
        assertEquals(task.status().totalSize(), b);
        long dcdn = accelerated ? b * 3 / 10 : 0;
        long p2p = accelerated ? b / 5 : b / 4;
        long p2s = accelerated ? b * 3 / 20 : b / 5;
        assertEquals(Traffic.of(b - dcdn - p2p - p2s, p2p, p2s, dcdn), task.traffic());
    }

    @Test
    void aTasksSizeFollowsFromItsUrl() {
        Task a = engine.createTask("/data", "a", "https://example.com/same");
        Task b = engine.createTask("/other", "b", "https://example.com/same");
        Task c = engine.createTask("/data", "c", "https://example.com/other");
        long size = a.status().totalSize();
        assertEquals(size, b.status().totalSize());
        assertEquals(Arrays.asList(true, true), Arrays.asList(size >= 32 << 20 && size < 64 << 20,
                                                              c.status().totalSize() != size));
    }
}
