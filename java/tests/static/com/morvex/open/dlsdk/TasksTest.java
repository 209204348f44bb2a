// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.morvex.open.dlsdk.testing.FakeEngine;
import com.morvex.open.dlsdk.testing.FakeEngine.Fn;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/** Task ids, task states and the two task lists. */
class TasksTest extends ScriptedEngineFixture {
    // --- createP2spTask: the id variable reaches the holder after every engine call -------------------

    @ParameterizedTest(name = "id {0}")
    @ValueSource(longs = {Long.MIN_VALUE, -1L, 0L, 1L, 0x0123456789ABCDEFL, 0x8000000000000000L,
                          Long.MAX_VALUE})
    void createdTaskIdsReachJavaBitForBit(long id) {
        FakeEngine.setOutputTaskId(id);
        LongHolder holder = new LongHolder(42);
        P2spTaskParam param = new P2spTaskParam("/data", "a.bin", "http://h/a");
        assertEquals(0, TrovDownloadAPI.createP2spTask(param, holder));
        assertEquals(id, holder.value);
    }

    @ParameterizedTest(name = "engine result {0}")
    @ValueSource(ints = {0, -5, 9112})
    void anIdTheEngineDidNotWriteReachesJavaAsZero(int result) {
        FakeEngine.setResult(Fn.CREATE_P2SP_TASK, result);
        LongHolder holder = new LongHolder(42);
        assertEquals(result, TrovDownloadAPI.createP2spTask(new P2spTaskParam("p", "n", "u"), holder));
        assertEquals(0, holder.value);
    }

    @Test
    void anIdWrittenBeforeAFailureStillReachesJava() {
        FakeEngine.setResult(Fn.CREATE_P2SP_TASK, -5);
        FakeEngine.setOutputTaskId(-77);
        LongHolder holder = new LongHolder(42);
        assertEquals(-5, TrovDownloadAPI.createP2spTask(new P2spTaskParam("p", "n", "u"), holder));
        assertEquals(-77, holder.value);
    }

    // --- getTaskState ----------------------------------------------------------------------------------

    @Test
    void eachRecordFieldGoesToItsOwnJavaField() {
        FakeEngine.setOutputState(101, 202, 303, (byte) 4, 505, 606);
        TaskState state = new TaskState();
        assertEquals(0, TrovDownloadAPI.getTaskState(9, state));
        assertEquals(101, state.speed);
        assertEquals(202, state.totalSize);
        assertEquals(303, state.downloadedSize);
        assertEquals(4, state.stateCode);
        assertEquals(505, state.taskErrCode);
        assertEquals(606, state.taskTokenErr);
    }

    @ParameterizedTest(name = "state byte {0} -> {1}")
    @CsvSource({"0, 0", "1, 1", "127, 127", "-128, 128", "-1, 255"})
    void theStateCodeIsWidenedWithoutSign(byte engineByte, int expected) {
        FakeEngine.setOutputState(0, 0, 0, engineByte, 0, 0);
        TaskState state = new TaskState();
        state.stateCode = -99;
        assertEquals(0, TrovDownloadAPI.getTaskState(9, state));
        assertEquals(expected, state.stateCode);
    }

    @ParameterizedTest(name = "speed/sizes {0}, codes {1}")
    @CsvSource({
        "-1, -1",
        "-9223372036854775808, -2147483648",
        "9223372036854775807, 2147483647",
    })
    void numbersKeepTheirBitPatterns(long wide, int narrow) {
        FakeEngine.setOutputState(wide, wide, wide, (byte) 0xFF, narrow, narrow);
        TaskState state = new TaskState();
        assertEquals(0, TrovDownloadAPI.getTaskState(9, state));
        assertEquals(wide, state.speed);
        assertEquals(wide, state.totalSize);
        assertEquals(wide, state.downloadedSize);
        assertEquals(255, state.stateCode);
        assertEquals(narrow, state.taskErrCode);
        assertEquals(narrow, state.taskTokenErr);
    }

    // On failure the state stays as it was: HoldersTest covers it with the other success-only objects.

    // --- The two task lists: one procedure, two engine functions --------------------------------------

    interface ListCall {
        int call(long[] ids, IntHolder count);
    }

    static List<EngineCall<ListCall>> listMethods() {
        return Lists.of(
                new EngineCall<>("getUnfinishedTask", Fn.GET_UNFINISHED_TASKS,
                                 TrovDownloadAPI::getUnfinishedTask),
                new EngineCall<>("getFinishedTask", Fn.GET_FINISHED_TASKS, TrovDownloadAPI::getFinishedTask));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("listMethods")
    void withoutAnArrayTheCallOnlyCounts(EngineCall<ListCall> m) {
        FakeEngine.setOutputLength(m.fn, 7);
        IntHolder count = new IntHolder(-1);
        assertEquals(0, m.call.call(null, count));
        assertEquals(1, FakeEngine.lastBufferNull(m.fn));
        assertEquals(0, FakeEngine.lastInt(m.fn));
        assertEquals(7, count.value);
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("listMethods")
    void anEmptyArrayPassesACapacityOfZero(EngineCall<ListCall> m) {
        FakeEngine.setOutputLength(m.fn, 3);
        IntHolder count = new IntHolder(-1);
        long[] ids = new long[0];
        assertEquals(0, m.call.call(ids, count));
        assertEquals(0, FakeEngine.lastInt(m.fn));
        assertEquals(3, count.value);
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("listMethods")
    void idsAreCopiedBackIntoTheArray(EngineCall<ListCall> m) {
        FakeEngine.setOutputIds(m.fn, -1L, Long.MIN_VALUE, Long.MAX_VALUE);
        FakeEngine.setOutputLength(m.fn, 3);
        long[] ids = {99, 99, 99, 99, 99};
        IntHolder count = new IntHolder();
        assertEquals(0, m.call.call(ids, count));
        assertEquals(0, FakeEngine.lastBufferNull(m.fn));
        assertEquals(5, FakeEngine.lastInt(m.fn));
        assertArrayEquals(new long[] {-1L, Long.MIN_VALUE, Long.MAX_VALUE, 99, 99}, ids);
        assertEquals(3, count.value);
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("listMethods")
    void theCountIsPassedOnEvenWhenItExceedsTheArray(EngineCall<ListCall> m) {
        FakeEngine.setOutputIds(m.fn, 1, 2);
        FakeEngine.setOutputLength(m.fn, 10);
        long[] ids = new long[2];
        IntHolder count = new IntHolder();
        assertEquals(0, m.call.call(ids, count));
        assertArrayEquals(new long[] {1, 2}, ids);
        assertEquals(10, count.value);
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("listMethods")
    void onFailureTheCountAndIdsAreStillWritten(EngineCall<ListCall> m) {
        FakeEngine.setResult(m.fn, -9);
        IntHolder count = new IntHolder(-1);

        // Count untouched by the engine: the capacity that went in comes back.
        assertEquals(-9, m.call.call(new long[4], count));
        assertEquals(4, count.value);
        count.value = -1;
        assertEquals(-9, m.call.call(null, count));
        assertEquals(0, count.value);

        // What the engine wrote before failing reaches Java.
        FakeEngine.setOutputIds(m.fn, 31, 32);
        FakeEngine.setOutputLength(m.fn, 2);
        long[] ids = new long[3];
        assertEquals(-9, m.call.call(ids, count));
        assertArrayEquals(new long[] {31, 32, 0}, ids);
        assertEquals(2, count.value);
    }
}
