// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.contract;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.TrovDownloadAPI;
import com.morvex.open.dlsdk.client.Engine;
import com.morvex.open.dlsdk.client.EngineException;
import com.morvex.open.dlsdk.client.InvalidArgumentException;
import com.morvex.open.dlsdk.client.Task;
import com.morvex.open.dlsdk.client.UnsupportedInfoKeyException;
import com.morvex.open.dlsdk.testkit.Call;
import java.util.Arrays;
import java.util.List;
import java.util.function.Consumer;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** The engine's codes as the layer's exceptions, the settings' ranges, login, and one handle at a time. */
class CallsContract extends ContractFixture {
    static final long UNKNOWN = 0x7fff_0000L;

    /** A call of the layer, the engine call it makes, and what its exception's message names. */
    static final class LayerCall {
        final String name;
        final Call call;
        final String named;
        final Consumer<Engine> run;

        LayerCall(String name, Call call, String named, Consumer<Engine> run) {
            this.name = name;
            this.call = call;
            this.named = named;
            this.run = run;
        }

        @Override
        public String toString() {
            return name;
        }
    }

    static List<LayerCall> calls() {
        return Arrays.asList(
                new LayerCall("login", Call.LOGIN, "login()", e -> e.login("user:secret")),
                new LayerCall("setConcurrentTaskCount", Call.SET_CONCURRENT_TASK_COUNT, "(7)",
                              e -> e.setConcurrentTaskCount(7)),
                new LayerCall("setDownloadSpeedLimit", Call.SET_DOWNLOAD_SPEED_LIMIT, "(8)",
                              e -> e.setDownloadSpeedLimit(8)),
                new LayerCall("setUploadSpeedLimit", Call.SET_UPLOAD_SPEED_LIMIT, "(9)", e -> e.setUploadSpeedLimit(9)),
                new LayerCall("setUploadSwitch", Call.SET_UPLOAD_SWITCH, "(1)", e -> e.setUploadSwitch(1)),
                new LayerCall("setDynamicLinkAcceleration", Call.SET_DYNAMIC_LINK_ACCELERATION, "(true)",
                              e -> e.setDynamicLinkAcceleration(true)),
                new LayerCall("createTask", Call.CREATE_P2SP_TASK, "createP2spTask()",
                              e -> e.createTask("/data", "a.bin", "https://example.com/a.bin")),
                new LayerCall("start", Call.START_TASK, "startTask(task 4097)", e -> e.task(4097).start()),
                new LayerCall("stop", Call.STOP_TASK, "stopTask(task 4097)", e -> e.task(4097).stop()),
                new LayerCall("delete", Call.DELETE_TASK, "deleteTask(task 4097)", e -> e.task(4097).delete(false)),
                new LayerCall("status", Call.GET_TASK_STATE, "getTaskState(task 4097)", e -> e.task(4097).status()),
                new LayerCall("url", Call.GET_TASK_INFO, "getTaskInfo(task 4097, \"url\")", e -> e.task(4097).url()),
                new LayerCall("traffic", Call.GET_TASK_INFO, "getTaskInfo(task 4097, \"traffic\")",
                              e -> e.task(4097).traffic()),
                new LayerCall("unfinishedTasks", Call.GET_UNFINISHED_TASK, "getUnfinishedTask()", Engine::unfinishedTasks),
                new LayerCall("finishedTasks", Call.GET_FINISHED_TASK, "getFinishedTask()", Engine::finishedTasks));
    }

    static Stream<Arguments> callsAndCodes() {
        return calls().stream().flatMap(c -> Stream.of(-1, 7, Integer.MIN_VALUE, TrovDownloadAPI.DL_ERR_INVALID_ARGUMENT,
                                                      TrovDownloadAPI.DL_ERR_UNSUPPORTED_INFO_KEY)
                .map(code -> Arguments.of(c, code)));
    }

    @ParameterizedTest(name = "{0}, result {1}")
    @MethodSource("callsAndCodes")
    void aScriptedCodeIsAnExceptionKeepingIt(LayerCall c, int code) {
        EngineException[] thrown = new EngineException[1];
        ENGINE.withCode(c.call, code, () -> thrown[0] = assertThrows(EngineException.class, () -> c.run.accept(engine)));
        EngineException e = thrown[0];

        assertEquals(code, e.code());
        assertEquals(c.call.methodName(), e.call());
        Class<?> expected = code == TrovDownloadAPI.DL_ERR_INVALID_ARGUMENT ? InvalidArgumentException.class
                : code == TrovDownloadAPI.DL_ERR_UNSUPPORTED_INFO_KEY ? UnsupportedInfoKeyException.class
                : EngineException.class;
        assertSame(expected, e.getClass());
        assertTrue(e.getMessage().contains(c.named) && e.getMessage().endsWith("returned " + code), e.getMessage());
        assertFalse(e.getMessage().contains("secret"), e.getMessage());
    }

    static List<Arguments> refusals() {
        return Arrays.asList(
                Arguments.of("setConcurrentTaskCount(0)", 6, (Consumer<Engine>) e -> e.setConcurrentTaskCount(0)),
                Arguments.of("setConcurrentTaskCount(65)", 6, (Consumer<Engine>) e -> e.setConcurrentTaskCount(65)),
                Arguments.of("setDownloadSpeedLimit(-1)", 6, (Consumer<Engine>) e -> e.setDownloadSpeedLimit(-1)),
                Arguments.of("setUploadSpeedLimit(-5)", 6, (Consumer<Engine>) e -> e.setUploadSpeedLimit(-5)),
                Arguments.of("setUploadSwitch(2)", 6, (Consumer<Engine>) e -> e.setUploadSwitch(2)),
                Arguments.of("createP2spTask()", 3, (Consumer<Engine>) e -> e.createTask("/data", "a.bin", "")),
                Arguments.of("createP2spTask()", 3, (Consumer<Engine>) e -> e.createTask("", "a.bin", "https://x/")),
                Arguments.of("startTask(task " + UNKNOWN + ")", 4, (Consumer<Engine>) e -> e.task(UNKNOWN).start()),
                Arguments.of("stopTask(task " + UNKNOWN + ")", 4, (Consumer<Engine>) e -> e.task(UNKNOWN).stop()),
                Arguments.of("deleteTask(task " + UNKNOWN + ")", 4, (Consumer<Engine>) e -> e.task(UNKNOWN).delete(true)),
                Arguments.of("getTaskState(task " + UNKNOWN + ")", 4, (Consumer<Engine>) e -> e.task(UNKNOWN).status()),
                Arguments.of("getTaskInfo(task " + UNKNOWN + ", \"save_name\")", 4,
                             (Consumer<Engine>) e -> e.task(UNKNOWN).saveName()),
                Arguments.of("getTaskInfo(task " + UNKNOWN + ", \"traffic\")", 4,
                             (Consumer<Engine>) e -> e.task(UNKNOWN).traffic()));
    }

    @ParameterizedTest(name = "{0} returned {1}")
    @MethodSource("refusals")
    void theEngineRefusesWithItsCode(String message, int code, Consumer<Engine> call) {
        EngineException e = assertThrows(EngineException.class, () -> call.accept(engine));
        assertEquals(code, e.code());
        assertEquals(message + " returned " + code, e.getMessage());
    }

    @Test
    void settingsWithinTheirRangesAreTaken() {
        engine.setConcurrentTaskCount(1);
        engine.setConcurrentTaskCount(64);
        engine.setDownloadSpeedLimit(0);
        engine.setUploadSpeedLimit(Integer.MAX_VALUE);
        engine.setUploadSwitch(0);
        engine.setDynamicLinkAcceleration(false);
    }

    @Test
    void loginAnswersWithTheText() {
        assertEquals("welcome user \u00e9\u4e2d", engine.login("user \u00e9\u4e2d"));
    }

    @Test
    void aSecondHandleIsRefusedWhileOneIsOpenAndTakenOnceItClosed() {
        IllegalStateException e = assertThrows(IllegalStateException.class, () -> ENGINE.open(INIT, POLL));
        assertTrue(e.getMessage().contains("one per process"), e.getMessage());
        assertTrue(engine.isOpen());
        Task task = engine.createTask("/data", "k.bin", "https://example.com/k.bin");
        engine.close();
        assertFalse(engine.isOpen());
        assertThrows(IllegalStateException.class, task::status);
        assertThrows(IllegalStateException.class, () -> engine.createTask("/d", "n", "https://example.com/"));
        engine.close();  // again: nothing happens
        reopen(POLL);
        assertTrue(engine.unfinishedTasks().isEmpty(), "tasks kept over an uninit without save_tasks");
    }

    @Test
    void anEngineOpenedWithoutAnAppIdIsRefused() {
        engine.close();
        EngineException e = assertThrows(EngineException.class, () -> ENGINE.open(new InitParam(), POLL));
        assertEquals(3, e.code());
        assertEquals("init", e.call());
        reopen(POLL);
    }
}
