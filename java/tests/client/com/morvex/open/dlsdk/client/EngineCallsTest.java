// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.TrovDownloadAPI;
import com.morvex.open.dlsdk.testing.FakeEngine;
import com.morvex.open.dlsdk.testing.FakeEngine.Fn;
import java.io.PrintWriter;
import java.io.StringWriter;
import java.nio.charset.StandardCharsets;
import java.time.Duration;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.Consumer;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/** The engine handle's and the task handle's calls against the scripted engine: results and arguments. */
class EngineCallsTest extends ScriptedEngineFixture {
    static final String SECRET = "user:s3cret-token";
    static final long ID = 0x1234;

    /** One call of the layer: the engine function it reaches, and what its exception's message names. */
    static final class Call {
        final String name;
        final Fn fn;
        final String rawCall;
        final String named;
        final Consumer<Engine> call;

        Call(String name, Fn fn, String rawCall, String named, Consumer<Engine> call) {
            this.name = name;
            this.fn = fn;
            this.rawCall = rawCall;
            this.named = named;
            this.call = call;
        }

        @Override
        public String toString() {
            return name;
        }
    }

    static List<Call> calls() {
        String task = "task " + ID;
        return Arrays.asList(
                new Call("login", Fn.LOGIN, "login", "login()", e -> e.login(SECRET)),
                new Call("setConcurrentTaskCount", Fn.SET_CONCURRENT_TASK_COUNT, "setConcurrentTaskCount", "(7)",
                         e -> e.setConcurrentTaskCount(7)),
                new Call("setDownloadSpeedLimit", Fn.SET_DOWNLOAD_SPEED_LIMIT, "setDownloadSpeedLimit", "(-8)",
                         e -> e.setDownloadSpeedLimit(-8)),
                new Call("setUploadSpeedLimit", Fn.SET_UPLOAD_SPEED_LIMIT, "setUploadSpeedLimit", "(9)",
                         e -> e.setUploadSpeedLimit(9)),
                new Call("setUploadSwitch", Fn.SET_UPLOAD_SWITCH, "setUploadSwitch", "(2)", e -> e.setUploadSwitch(2)),
                new Call("setDynamicLinkAcceleration", Fn.SET_DYNAMIC_LINK_ACCELERATION, "setDynamicLinkAcceleration",
                         "(true)", e -> e.setDynamicLinkAcceleration(true)),
                new Call("createTask", Fn.CREATE_P2SP_TASK, "createP2spTask", "createP2spTask()",
                         e -> e.createTask("/" + SECRET, SECRET, "https://" + SECRET + "@example.com/")),
                new Call("start", Fn.START_TASK, "startTask", task, e -> e.task(ID).start()),
                new Call("stop", Fn.STOP_TASK, "stopTask", task, e -> e.task(ID).stop()),
                new Call("delete", Fn.DELETE_TASK, "deleteTask", task, e -> e.task(ID).delete(true)),
                new Call("status", Fn.GET_TASK_STATE, "getTaskState", task, e -> e.task(ID).status()),
                new Call("url", Fn.GET_TASK_INFO, "getTaskInfo", task + ", \"url\"", e -> e.task(ID).url()),
                new Call("savePath", Fn.GET_TASK_INFO, "getTaskInfo", task + ", \"save_path\"",
                         e -> e.task(ID).savePath()),
                new Call("saveName", Fn.GET_TASK_INFO, "getTaskInfo", task + ", \"save_name\"",
                         e -> e.task(ID).saveName()),
                new Call("traffic", Fn.GET_TASK_INFO, "getTaskInfo", task + ", \"traffic\"",
                         e -> e.task(ID).traffic()),
                new Call("unfinishedTasks", Fn.GET_UNFINISHED_TASKS, "getUnfinishedTask", "getUnfinishedTask()",
                         Engine::unfinishedTasks),
                new Call("finishedTasks", Fn.GET_FINISHED_TASKS, "getFinishedTask", "getFinishedTask()",
                         Engine::finishedTasks));
    }

    static Stream<Arguments> callsAndCodes() {
        // The surrogate's three codes, and the codes either side of them, which are the engine's.
        return calls().stream().flatMap(c -> Stream.of(-1, 1, 7, Integer.MIN_VALUE, TrovDownloadAPI.DL_ERR_INVALID_ARGUMENT,
                                                      TrovDownloadAPI.DL_ERR_UNSUPPORTED_INFO_KEY, 9600,
                                                      SurrogateException.HOST_UNAVAILABLE, SurrogateException.HOST_ENDED,
                                                      SurrogateException.ENGINE_UNLOADABLE, 9604)
                .map(code -> Arguments.of(c, code)));
    }

    @ParameterizedTest(name = "{0}, result {1}")
    @MethodSource("callsAndCodes")
    void aResultOtherThanZeroIsAnExceptionKeepingTheCode(Call c, int code) {
        FakeEngine.setResult(c.fn, code);
        EngineException e = assertThrows(EngineException.class, () -> c.call.accept(engine));

        assertEquals(code, e.code());
        assertEquals(c.rawCall, e.call());
        Class<?> expected = code == TrovDownloadAPI.DL_ERR_INVALID_ARGUMENT ? InvalidArgumentException.class
                : code == TrovDownloadAPI.DL_ERR_UNSUPPORTED_INFO_KEY ? UnsupportedInfoKeyException.class
                : code >= 9601 && code <= 9603 ? SurrogateException.class
                : EngineException.class;
        assertSame(expected, e.getClass());
        assertTrue(e.getMessage().contains(c.named) && e.getMessage().contains(Integer.toString(code)),
                   e.getMessage());
        // The surrogate's codes say their reason; no other code is given one.
        String reason = SurrogateException.reason(code);
        assertEquals(expected == SurrogateException.class, reason != null);
        assertEquals(reason != null, e.getMessage().endsWith("returned " + code + ": " + reason), e.getMessage());
        StringWriter trace = new StringWriter();
        e.printStackTrace(new PrintWriter(trace));
        assertFalse(trace.toString().contains("s3cret"), trace.toString());
        assertEquals(1, FakeEngine.callCount(c.fn));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("calls")
    void aClosedHandleRefusesEveryCallWithoutReachingTheEngine(Call c) {
        engine.close();
        FakeEngine.begin();  // no records of the close
        IllegalStateException e = assertThrows(IllegalStateException.class, () -> c.call.accept(engine));
        assertTrue(e.getMessage().contains("closed"), e.getMessage());
        assertEquals(0, FakeEngine.callCount(c.fn));
        engine = Engine.open(new InitParam("again", "1", "", 0));
    }

    static List<Arguments> nullArguments() {
        List<Arguments> cases = new ArrayList<>();
        cases.add(Arguments.of("login(null)", (Consumer<Engine>) e -> e.login(null)));
        cases.add(Arguments.of("createTask(null, n, u)", (Consumer<Engine>) e -> e.createTask(null, "n", "u")));
        cases.add(Arguments.of("createTask(p, null, u)", (Consumer<Engine>) e -> e.createTask("p", null, "u")));
        cases.add(Arguments.of("createTask(p, n, null)", (Consumer<Engine>) e -> e.createTask("p", "n", null)));
        cases.add(Arguments.of("open(null)", (Consumer<Engine>) e -> Engine.open(null)));
        cases.add(Arguments.of("open(init, null)", (Consumer<Engine>) e -> Engine.open(new InitParam(), null)));
        return cases;
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("nullArguments")
    void nullArgumentsAreRefusedBeforeAnyNativeCall(String name, Consumer<Engine> call) {
        FakeEngine.begin();
        assertThrows(NullPointerException.class, () -> call.accept(engine));
        for (Fn fn : Fn.values()) assertEquals(0, FakeEngine.callCount(fn), fn.name());
    }

    @ParameterizedTest(name = "{0} ms")
    @ValueSource(longs = {0, -1, 3_600_001})
    void pollIntervalsNotPositiveOrOverAnHourAreRefused(long ms) {
        engine.close();
        FakeEngine.begin();
        assertThrows(IllegalArgumentException.class, () -> Engine.open(new InitParam(), Duration.ofMillis(ms)));
        assertEquals(0, FakeEngine.callCount(Fn.INIT));
        engine = Engine.open(new InitParam(), Duration.ofHours(1));
    }

    @Test
    void aSecondHandleIsRefusedWhileOneIsOpen() {
        IllegalStateException e = assertThrows(IllegalStateException.class, () -> Engine.open(new InitParam()));
        assertTrue(e.getMessage().contains("one per process"), e.getMessage());
        assertEquals(1, FakeEngine.callCount(Fn.INIT));
        assertTrue(engine.isOpen());
    }

    @Test
    void closingCallsUninitOnceAndKeepsItsCode() {
        FakeEngine.setResult(Fn.UNINIT, 5);
        EngineException e = assertThrows(EngineException.class, engine::close);
        assertEquals(5, e.code());
        assertEquals("uninit", e.call());
        engine.close();
        assertEquals(1, FakeEngine.callCount(Fn.UNINIT));
        assertFalse(engine.isOpen());
        engine = Engine.open(new InitParam("again", "1", "", 0));  // the failed uninit let the handle go
    }

    @Test
    void aFailedInitOpensNoHandle() {
        engine.close();
        FakeEngine.setResult(Fn.INIT, 3);
        EngineException e = assertThrows(EngineException.class, () -> Engine.open(new InitParam()));
        assertEquals(3, e.code());
        FakeEngine.setResult(Fn.INIT, 0);
        engine = Engine.open(new InitParam());
    }

    @Test
    void callsPassTheirArgumentsAndAnswers() {
        FakeEngine.setOutputBytes(Fn.LOGIN, "welcome".getBytes(StandardCharsets.UTF_8));
        assertEquals("welcome", engine.login(SECRET));
        assertEquals(SECRET, new String(FakeEngine.lastString(Fn.LOGIN, 0), StandardCharsets.UTF_8));

        FakeEngine.setOutputTaskId(-77);
        Task task = engine.createTask("/data", "a.bin", "https://example.com/a.bin");
        assertEquals(engine.task(-77), task);
        assertEquals("https://example.com/a.bin", new String(FakeEngine.lastString(Fn.CREATE_P2SP_TASK, 2),
                                                              StandardCharsets.UTF_8));
        task.delete(true);
        assertEquals(-77, FakeEngine.lastTaskId(Fn.DELETE_TASK));
        assertEquals(1, FakeEngine.lastInt(Fn.DELETE_TASK));
        engine.setDynamicLinkAcceleration(false);
        assertEquals(0, FakeEngine.lastInt(Fn.SET_DYNAMIC_LINK_ACCELERATION));

        FakeEngine.setOutputState(101, 202, 303, (byte) 0xFE, 505, 606);
        TaskStatus status = task.status();
        assertEquals(Arrays.asList(101L, 254, 202L, 303L, 505, 606),
                     Arrays.asList(status.speed(), status.stateCode(), status.totalSize(), status.downloadedSize(),
                                   status.taskErrCode(), status.taskTokenErr()));
    }

    @Test
    void versionNeedsNoOpenHandle() {
        engine.close();
        FakeEngine.setOutputBytes(Fn.VERSION, "v 9".getBytes(StandardCharsets.UTF_8));
        FakeEngine.setOutputLength(Fn.VERSION, 3);
        assertEquals("v 9", Engine.version());
        FakeEngine.setResult(Fn.VERSION, 7);
        assertEquals(7, assertThrows(EngineException.class, Engine::version).code());
        engine = Engine.open(new InitParam());
    }

    @Test
    void aListLongerThanTheArrayIsAskedForAgainUntilItFits() {
        long[] ids = new long[40];
        for (int i = 0; i < ids.length; i++) ids[i] = 1000 + i;
        FakeEngine.setOutputIds(Fn.GET_UNFINISHED_TASKS, ids);
        FakeEngine.setOutputLength(Fn.GET_UNFINISHED_TASKS, ids.length);

        List<Long> listed = engine.unfinishedTasks().stream().map(Task::id).collect(Collectors.toList());
        assertEquals(Arrays.stream(ids).boxed().collect(Collectors.toList()), listed);
        assertEquals(2, FakeEngine.callCount(Fn.GET_UNFINISHED_TASKS));
        assertTrue(FakeEngine.lastInt(Fn.GET_UNFINISHED_TASKS) >= ids.length);
    }
}
