// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import com.morvex.open.dlsdk.testing.FakeEngine;
import com.morvex.open.dlsdk.testing.FakeEngine.Fn;
import java.util.Arrays;
import java.util.List;
import java.util.function.IntSupplier;
import java.util.stream.Stream;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** Each method makes exactly one engine call and hands its code back; null arguments make none. */
class ResultsTest extends ScriptedEngineFixture {
    static List<EngineCall<IntSupplier>> everyMethod() {
        return Lists.of(
                new EngineCall<>("init", Fn.INIT,
                                 () -> TrovDownloadAPI.init(new InitParam("a", "b", "c", 1))),
                new EngineCall<>("uninit", Fn.UNINIT, TrovDownloadAPI::uninit),
                new EngineCall<>("login", Fn.LOGIN, () -> TrovDownloadAPI.login("user", new StringHolder())),
                new EngineCall<>("version", Fn.VERSION, () -> TrovDownloadAPI.version(new StringHolder())),
                new EngineCall<>("createP2spTask", Fn.CREATE_P2SP_TASK,
                                 () -> TrovDownloadAPI.createP2spTask(new P2spTaskParam("p", "n", "u"),
                                                                      new LongHolder())),
                new EngineCall<>("startTask", Fn.START_TASK, () -> TrovDownloadAPI.startTask(5)),
                new EngineCall<>("stopTask", Fn.STOP_TASK, () -> TrovDownloadAPI.stopTask(5)),
                new EngineCall<>("deleteTask", Fn.DELETE_TASK, () -> TrovDownloadAPI.deleteTask(5, true)),
                new EngineCall<>("getTaskState", Fn.GET_TASK_STATE,
                                 () -> TrovDownloadAPI.getTaskState(5, new TaskState())),
                new EngineCall<>("getUnfinishedTask", Fn.GET_UNFINISHED_TASKS,
                                 () -> TrovDownloadAPI.getUnfinishedTask(new long[2], new IntHolder())),
                new EngineCall<>("getFinishedTask", Fn.GET_FINISHED_TASKS,
                                 () -> TrovDownloadAPI.getFinishedTask(null, new IntHolder())),
                new EngineCall<>("getTaskInfo url", Fn.GET_TASK_INFO,
                                 () -> TrovDownloadAPI.getTaskInfo(5, "url", new StringHolder())),
                new EngineCall<>("getTaskInfo traffic", Fn.GET_TASK_INFO,
                                 () -> TrovDownloadAPI.getTaskInfo(5, "traffic", new StringHolder())),
                new EngineCall<>("setConcurrentTaskCount", Fn.SET_CONCURRENT_TASK_COUNT,
                                 () -> TrovDownloadAPI.setConcurrentTaskCount(3)),
                new EngineCall<>("setDownloadSpeedLimit", Fn.SET_DOWNLOAD_SPEED_LIMIT,
                                 () -> TrovDownloadAPI.setDownloadSpeedLimit(100)),
                new EngineCall<>("setUploadSpeedLimit", Fn.SET_UPLOAD_SPEED_LIMIT,
                                 () -> TrovDownloadAPI.setUploadSpeedLimit(100)),
                new EngineCall<>("setUploadSwitch", Fn.SET_UPLOAD_SWITCH,
                                 () -> TrovDownloadAPI.setUploadSwitch(1)),
                new EngineCall<>("setDynamicLinkAcceleration", Fn.SET_DYNAMIC_LINK_ACCELERATION,
                                 () -> TrovDownloadAPI.setDynamicLinkAcceleration(true)));
    }

    static Stream<Arguments> everyMethodAndCode() {
        // The bridge's own codes included: coming from the engine they are the engine's, passed on.
        int[] codes = {0, 1, -1, 9112, 9505, Integer.MIN_VALUE, Integer.MAX_VALUE};
        return everyMethod().stream().flatMap(c -> Arrays.stream(codes).mapToObj(x -> Arguments.of(c, x)));
    }

    @ParameterizedTest(name = "{0} -> {1}")
    @MethodSource("everyMethodAndCode")
    void returnsTheEngineCodeOfExactlyOneEngineCall(EngineCall<IntSupplier> call, int code) {
        FakeEngine.setResult(call.fn, code);
        // The list and info calls need an output length or count; leave them as a real engine would.
        FakeEngine.setOutputLength(Fn.GET_TASK_INFO, 0);
        assertEquals(code, call.call.getAsInt());
        for (Fn fn : Fn.values()) {
            assertEquals(fn == call.fn ? 1 : 0, FakeEngine.callCount(fn), fn.name());
        }
    }

    // --- A null required argument: 9112, no engine call, nothing written ------------------------------

    static final class NullCase extends EngineCall<IntSupplier> {
        final Runnable untouched;

        NullCase(String name, Fn fn, IntSupplier call, Runnable untouched) {
            super(name, fn, call);
            this.untouched = untouched;
        }
    }

    static List<NullCase> nullArguments() {
        StringHolder text = new StringHolder("before");
        LongHolder id = new LongHolder(42);
        long[] ids = {7, 8};
        Runnable textUntouched = () -> assertEquals("before", text.value);
        Runnable idUntouched = () -> assertEquals(42, id.value);
        Runnable idsUntouched = () -> assertArrayEquals(new long[] {7, 8}, ids);
        Runnable nothing = () -> {};
        return Lists.of(
                new NullCase("init(null)", Fn.INIT, () -> TrovDownloadAPI.init(null), nothing),
                new NullCase("login(text, null)", Fn.LOGIN, () -> TrovDownloadAPI.login("user", null),
                             nothing),
                new NullCase("login(null, null)", Fn.LOGIN, () -> TrovDownloadAPI.login(null, null), nothing),
                new NullCase("version(null)", Fn.VERSION, () -> TrovDownloadAPI.version(null), nothing),
                new NullCase("createP2spTask(null, holder)", Fn.CREATE_P2SP_TASK,
                             () -> TrovDownloadAPI.createP2spTask(null, id), idUntouched),
                new NullCase("createP2spTask(param, null)", Fn.CREATE_P2SP_TASK,
                             () -> TrovDownloadAPI.createP2spTask(new P2spTaskParam("p", "n", "u"), null),
                             nothing),
                new NullCase("createP2spTask(null, null)", Fn.CREATE_P2SP_TASK,
                             () -> TrovDownloadAPI.createP2spTask(null, null), nothing),
                new NullCase("getTaskState(id, null)", Fn.GET_TASK_STATE,
                             () -> TrovDownloadAPI.getTaskState(1, null), nothing),
                new NullCase("getUnfinishedTask(ids, null)", Fn.GET_UNFINISHED_TASKS,
                             () -> TrovDownloadAPI.getUnfinishedTask(ids, null), idsUntouched),
                new NullCase("getUnfinishedTask(null, null)", Fn.GET_UNFINISHED_TASKS,
                             () -> TrovDownloadAPI.getUnfinishedTask(null, null), nothing),
                new NullCase("getFinishedTask(ids, null)", Fn.GET_FINISHED_TASKS,
                             () -> TrovDownloadAPI.getFinishedTask(ids, null), idsUntouched),
                new NullCase("getFinishedTask(null, null)", Fn.GET_FINISHED_TASKS,
                             () -> TrovDownloadAPI.getFinishedTask(null, null), nothing),
                new NullCase("getTaskInfo(id, null, holder)", Fn.GET_TASK_INFO,
                             () -> TrovDownloadAPI.getTaskInfo(1, null, text), textUntouched),
                new NullCase("getTaskInfo(id, key, null)", Fn.GET_TASK_INFO,
                             () -> TrovDownloadAPI.getTaskInfo(1, "traffic", null), nothing),
                new NullCase("getTaskInfo(id, null, null)", Fn.GET_TASK_INFO,
                             () -> TrovDownloadAPI.getTaskInfo(1, null, null), nothing));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("nullArguments")
    void aNullRequiredArgumentIsRefusedBeforeTheEngine(NullCase c) {
        for (Fn fn : Fn.values()) FakeEngine.setResult(fn, 4321);
        FakeEngine.setOutputTaskId(99);
        FakeEngine.setOutputIds(Fn.GET_UNFINISHED_TASKS, 1, 2);
        FakeEngine.setOutputIds(Fn.GET_FINISHED_TASKS, 1, 2);
        assertEquals(TrovDownloadAPI.DL_ERR_INVALID_ARGUMENT, c.call.getAsInt());
        assertEquals(0, FakeEngine.callCount(c.fn));
        c.untouched.run();
    }

    @org.junit.jupiter.api.Test
    void loginWithANullTextCallsTheEngineWithANullPointer() {
        FakeEngine.setOutputBytes(Fn.LOGIN, Bytes.utf8("guest"));
        StringHolder answer = new StringHolder();
        assertEquals(0, TrovDownloadAPI.login(null, answer));
        assertEquals(1, FakeEngine.callCount(Fn.LOGIN));
        assertNull(FakeEngine.lastString(Fn.LOGIN, 0));
        assertEquals("guest", answer.value);
    }
}
