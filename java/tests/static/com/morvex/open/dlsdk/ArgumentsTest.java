// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import static org.junit.jupiter.api.Assertions.assertEquals;

import com.morvex.open.dlsdk.testing.FakeEngine;
import com.morvex.open.dlsdk.testing.FakeEngine.Fn;
import java.util.Arrays;
import java.util.List;
import java.util.function.IntSupplier;
import java.util.function.IntUnaryOperator;
import java.util.function.LongToIntFunction;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;

/** What Java passes reaches the engine bit for bit. */
class ArgumentsTest extends ScriptedEngineFixture {
    // --- Texts: the JVM's modified UTF-8, as it is, or a null pointer --------------------------------

    /** A Java text and the bytes the engine must receive for it (null: a null pointer). */
    static final class Text {
        final String name;
        final String value;
        final byte[] expected;

        Text(String name, String value, byte[] expected) {
            this.name = name;
            this.value = value;
            this.expected = expected;
        }

        @Override
        public String toString() {
            return name;
        }
    }

    static final List<Text> TEXTS = Lists.of(
            new Text("ascii", "https://host/a?b=c", Bytes.utf8("https://host/a?b=c")),
            new Text("empty", "", Bytes.of()),
            new Text("U+0000 as C0 80", "a\u0000b", Bytes.of('a', 0xC0, 0x80, 'b')),
            new Text("U+1F600 as two surrogate sequences", "\uD83D\uDE00",
                     Bytes.of(0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80)),
            new Text("two- and three-byte letters", "\u00e9\u20ac", Bytes.of(0xC3, 0xA9, 0xE2, 0x82, 0xAC)),
            new Text("null", null, null));

    /** One String argument of one method: where Java puts it and where the engine records it. */
    interface TextSlot {
        /** Calls the method with the text in this slot and distinct markers in the other slots. */
        int call(String text);
    }

    static final class Slot {
        final String name;
        final Fn fn;
        final int idx;
        final int of;
        final TextSlot slot;

        Slot(String name, Fn fn, int idx, int of, TextSlot slot) {
            this.name = name;
            this.fn = fn;
            this.idx = idx;
            this.of = of;
            this.slot = slot;
        }

        @Override
        public String toString() {
            return name;
        }
    }

    static final String[] MARKERS = {"first", "second", "third"};

    static String pick(int idx, int at, String text) {
        return idx == at ? text : MARKERS[at];
    }

    static final List<Slot> SLOTS = Lists.of(
            new Slot("init appId", Fn.INIT, 0, 3,
                     t -> TrovDownloadAPI.init(new InitParam(t, MARKERS[1], MARKERS[2], 0))),
            new Slot("init appVersion", Fn.INIT, 1, 3,
                     t -> TrovDownloadAPI.init(new InitParam(MARKERS[0], t, MARKERS[2], 0))),
            new Slot("init cfgPath", Fn.INIT, 2, 3,
                     t -> TrovDownloadAPI.init(new InitParam(MARKERS[0], MARKERS[1], t, 0))),
            new Slot("login text", Fn.LOGIN, 0, 1, t -> TrovDownloadAPI.login(t, new StringHolder())),
            new Slot("createP2spTask savePath", Fn.CREATE_P2SP_TASK, 0, 3,
                     t -> TrovDownloadAPI.createP2spTask(new P2spTaskParam(t, MARKERS[1], MARKERS[2]),
                                                         new LongHolder())),
            new Slot("createP2spTask saveName", Fn.CREATE_P2SP_TASK, 1, 3,
                     t -> TrovDownloadAPI.createP2spTask(new P2spTaskParam(MARKERS[0], t, MARKERS[2]),
                                                         new LongHolder())),
            new Slot("createP2spTask url", Fn.CREATE_P2SP_TASK, 2, 3,
                     t -> TrovDownloadAPI.createP2spTask(new P2spTaskParam(MARKERS[0], MARKERS[1], t),
                                                         new LongHolder())));

    static Stream<Arguments> slotsAndTexts() {
        return SLOTS.stream().flatMap(s -> TEXTS.stream().map(t -> Arguments.of(s, t)));
    }

    @ParameterizedTest(name = "{0}: {1}")
    @MethodSource("slotsAndTexts")
    void textsReachTheEngineAsModifiedUtf8(Slot slot, Text text) {
        assertEquals(0, slot.slot.call(text.value));
        assertEquals(1, FakeEngine.callCount(slot.fn));
        for (int at = 0; at < slot.of; at++) {
            byte[] expected = at == slot.idx ? text.expected : Bytes.utf8(MARKERS[at]);
            Bytes.assertBytes(expected, FakeEngine.lastString(slot.fn, at),
                              slot.name + ", argument " + at);
        }
    }

    @Test
    void initAndCreateWithAllTextsNullPassThreeNullPointers() {
        assertEquals(0, TrovDownloadAPI.init(new InitParam()));
        assertEquals(0, TrovDownloadAPI.createP2spTask(new P2spTaskParam(), new LongHolder()));
        for (Fn fn : new Fn[] {Fn.INIT, Fn.CREATE_P2SP_TASK}) {
            for (int at = 0; at < 3; at++) {
                Bytes.assertBytes(null, FakeEngine.lastString(fn, at), fn + " " + at);
            }
        }
    }

    // --- Numbers and flags ----------------------------------------------------------------------------

    @ParameterizedTest(name = "saveTasks {0} -> {1}")
    @CsvSource({"0, 0", "1, 1", "2, 1", "-1, 1", "-2147483648, 1", "2147483647, 1", "256, 1"})
    void saveTasksBecomesZeroOrOne(int saveTasks, int expected) {
        assertEquals(0, TrovDownloadAPI.init(new InitParam("a", "b", "c", saveTasks)));
        assertEquals(expected, FakeEngine.lastInt(Fn.INIT));
    }

    static Stream<Arguments> intSettersAndValues() {
        List<EngineCall<IntUnaryOperator>> setters = Lists.of(
                new EngineCall<>("setConcurrentTaskCount", Fn.SET_CONCURRENT_TASK_COUNT,
                                 TrovDownloadAPI::setConcurrentTaskCount),
                new EngineCall<>("setDownloadSpeedLimit", Fn.SET_DOWNLOAD_SPEED_LIMIT,
                                 TrovDownloadAPI::setDownloadSpeedLimit),
                new EngineCall<>("setUploadSpeedLimit", Fn.SET_UPLOAD_SPEED_LIMIT,
                                 TrovDownloadAPI::setUploadSpeedLimit),
                new EngineCall<>("setUploadSwitch", Fn.SET_UPLOAD_SWITCH, TrovDownloadAPI::setUploadSwitch));
        int[] values = {Integer.MIN_VALUE, -1, 0, 1, 2, 0x12345678, Integer.MAX_VALUE};
        return setters.stream().flatMap(s -> Arrays.stream(values).mapToObj(v -> Arguments.of(s, v)));
    }

    @ParameterizedTest(name = "{0}({1})")
    @MethodSource("intSettersAndValues")
    void intSettersPassTheirValueUnchanged(EngineCall<IntUnaryOperator> setter, int value) {
        assertEquals(0, setter.call.applyAsInt(value));
        assertEquals(1, FakeEngine.callCount(setter.fn));
        assertEquals(value, FakeEngine.lastInt(setter.fn));
    }

    @ParameterizedTest(name = "setDynamicLinkAcceleration({0}) -> {1}")
    @CsvSource({"true, 1", "false, 0"})
    void dynamicLinkAccelerationPassesOneOrZero(boolean enabled, int expected) {
        assertEquals(0, TrovDownloadAPI.setDynamicLinkAcceleration(enabled));
        assertEquals(expected, FakeEngine.lastInt(Fn.SET_DYNAMIC_LINK_ACCELERATION));
    }

    @ParameterizedTest(name = "deleteTask(-7, {0}) -> {1}")
    @CsvSource({"true, 1", "false, 0"})
    void deleteTaskPassesItsFlagAsOneOrZero(boolean deleteFiles, int expected) {
        assertEquals(0, TrovDownloadAPI.deleteTask(-7L, deleteFiles));
        assertEquals(expected, FakeEngine.lastInt(Fn.DELETE_TASK));
        assertEquals(-7L, FakeEngine.lastTaskId(Fn.DELETE_TASK));
    }

    static Stream<Arguments> idTakersAndIds() {
        List<EngineCall<LongToIntFunction>> takers = Lists.of(
                new EngineCall<>("startTask", Fn.START_TASK, TrovDownloadAPI::startTask),
                new EngineCall<>("stopTask", Fn.STOP_TASK, TrovDownloadAPI::stopTask),
                new EngineCall<>("deleteTask", Fn.DELETE_TASK, id -> TrovDownloadAPI.deleteTask(id, false)),
                new EngineCall<>("getTaskState", Fn.GET_TASK_STATE,
                                 id -> TrovDownloadAPI.getTaskState(id, new TaskState())),
                new EngineCall<>("getTaskInfo", Fn.GET_TASK_INFO,
                                 id -> TrovDownloadAPI.getTaskInfo(id, "traffic", new StringHolder())));
        long[] ids = {Long.MIN_VALUE, -1L, 0L, 1L, 0x0000000100000000L, 0x8000000000000001L, Long.MAX_VALUE};
        return takers.stream().flatMap(t -> Arrays.stream(ids).mapToObj(id -> Arguments.of(t, id)));
    }

    @ParameterizedTest(name = "{0}({1})")
    @MethodSource("idTakersAndIds")
    void taskIdsPassBitForBit(EngineCall<LongToIntFunction> taker, long id) {
        assertEquals(0, taker.call.applyAsInt(id));
        assertEquals(id, FakeEngine.lastTaskId(taker.fn));
    }

    // --- What the engine gets to write into: zero-filled, with the documented size ------------------

    static final class Area extends EngineCall<IntSupplier> {
        final long lengthOnEntry;

        Area(String name, Fn fn, IntSupplier call, long lengthOnEntry) {
            super(name, fn, call);
            this.lengthOnEntry = lengthOnEntry;
        }
    }

    static final long NOT_PASSED = Long.MIN_VALUE;

    static List<Area> areas() {
        return Lists.of(
                new Area("login buffer", Fn.LOGIN, () -> TrovDownloadAPI.login("x", new StringHolder()),
                         NOT_PASSED),
                new Area("version buffer", Fn.VERSION, () -> TrovDownloadAPI.version(new StringHolder()),
                         128),
                new Area("task id", Fn.CREATE_P2SP_TASK,
                         () -> TrovDownloadAPI.createP2spTask(new P2spTaskParam("a", "b", "c"),
                                                              new LongHolder(42)),
                         NOT_PASSED),
                new Area("task state record", Fn.GET_TASK_STATE,
                         () -> TrovDownloadAPI.getTaskState(3, new TaskState()),
                         NOT_PASSED),
                new Area("url value buffer", Fn.GET_TASK_INFO,
                         () -> TrovDownloadAPI.getTaskInfo(3, "url", new StringHolder()), 4096),
                new Area("save_path value buffer", Fn.GET_TASK_INFO,
                         () -> TrovDownloadAPI.getTaskInfo(3, "save_path", new StringHolder()), 4096),
                new Area("save_name value buffer", Fn.GET_TASK_INFO,
                         () -> TrovDownloadAPI.getTaskInfo(3, "save_name", new StringHolder()), 4096),
                new Area("traffic record", Fn.GET_TASK_INFO,
                         () -> TrovDownloadAPI.getTaskInfo(3, "traffic", new StringHolder()), 32));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("areas")
    void outputAreasAreZeroFilledAndSizedOnEveryCall(Area area) {
        // The engine leaves a different length behind; the next call must start afresh all the same.
        FakeEngine.setOutputLength(area.fn, 0);
        for (int round = 0; round < 2; round++) {
            area.call.getAsInt();
            assertEquals(1, FakeEngine.lastAreaZeroed(area.fn), area.name + ", call " + round);
            if (area.lengthOnEntry != NOT_PASSED) {
                assertEquals(area.lengthOnEntry, FakeEngine.lastInt(area.fn),
                             area.name + ", call " + round);
            }
        }
    }
}
