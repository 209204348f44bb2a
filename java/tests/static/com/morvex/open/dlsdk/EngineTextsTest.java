// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import static org.junit.jupiter.api.Assertions.assertEquals;

import com.morvex.open.dlsdk.testing.FakeEngine;
import com.morvex.open.dlsdk.testing.FakeEngine.Fn;
import java.util.Collections;
import java.util.List;
import java.util.function.ToIntFunction;
import java.util.stream.Stream;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** The texts of login and version: engine UTF-8 in a zero-filled buffer, a Java String out. */
class EngineTextsTest extends ScriptedEngineFixture {
    static final class TextCall extends EngineCall<ToIntFunction<StringHolder>> {
        final int bufferSize;

        TextCall(String name, Fn fn, int bufferSize, ToIntFunction<StringHolder> call) {
            super(name, fn, call);
            this.bufferSize = bufferSize;
        }
    }

    static final List<TextCall> CALLS = Lists.of(
            new TextCall("login", Fn.LOGIN, 4096, h -> TrovDownloadAPI.login("user", h)),
            new TextCall("version", Fn.VERSION, 128, TrovDownloadAPI::version));

    /** Engine bytes (null: the engine writes nothing) and the String Java must see. */
    static final class Output {
        final String name;
        final byte[] engineBytes;
        final String expected;

        Output(String name, byte[] engineBytes, String expected) {
            this.name = name;
            this.engineBytes = engineBytes;
            this.expected = expected;
        }

        @Override
        public String toString() {
            return name;
        }
    }

    static final List<Output> OUTPUTS = Lists.of(
            new Output("ascii", Bytes.utf8("pelorn 2.4.1 (build 77)"), "pelorn 2.4.1 (build 77)"),
            new Output("nothing written: empty", null, ""),
            new Output("two- and three-byte letters", Bytes.of(0xC3, 0xA9, 0xE2, 0x82, 0xAC), "\u00e9\u20ac"),
            new Output("U+1F600 as four bytes", Bytes.of(0xF0, 0x9F, 0x98, 0x80), "\uD83D\uDE00"),
            new Output("U+1F600 between letters", Bytes.of('a', 0xF0, 0x9F, 0x98, 0x80, 'b'),
                       "a\uD83D\uDE00b"),
            new Output("invalid byte FF", Bytes.of('a', 0xFF, 'b'), "a\uFFFDb"),
            new Output("text ends at the first NUL", Bytes.of('a', 'b', 0, 'c', 'd'), "ab"));

    static Stream<Arguments> callsAndOutputs() {
        return CALLS.stream().flatMap(c -> OUTPUTS.stream().map(o -> Arguments.of(c, o)));
    }

    @ParameterizedTest(name = "{0}: {1}")
    @MethodSource("callsAndOutputs")
    void engineTextsArriveAsJavaStrings(TextCall call, Output output) {
        if (output.engineBytes != null) FakeEngine.setOutputBytes(call.fn, output.engineBytes);
        StringHolder holder = new StringHolder("before");
        assertEquals(0, call.call.applyAsInt(holder));
        assertEquals(output.expected, holder.value);
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("textCalls")
    void aBufferFilledWithoutTerminatorEndsAtItsLastByte(TextCall call) {
        FakeEngine.setOutputBytes(call.fn, Bytes.repeat('y', call.bufferSize));
        StringHolder holder = new StringHolder();
        assertEquals(0, call.call.applyAsInt(holder));
        assertEquals(String.join("", Collections.nCopies(call.bufferSize - 1, "y")), holder.value);
    }

    static List<TextCall> textCalls() {
        return CALLS;
    }
}
