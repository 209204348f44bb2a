// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.morvex.open.dlsdk.testing.FakeEngine;
import com.morvex.open.dlsdk.testing.FakeEngine.Fn;
import com.morvex.open.dlsdk.testing.UntypedApi;
import java.util.List;
import java.util.function.IntSupplier;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Out-objects are found by field name and type on their runtime class. Objects of classes other than
 * the API's own reach the entry points through UntypedApi.
 */
class HoldersTest extends ScriptedEngineFixture {
    // Holder classes of other shapes: the bridge must write "value" and nothing else.
    static class OtherStringHolder {
        public int before = 11;
        public String value = "old";
        public long after = 22;
        public String other = "keep";
    }

    static class OtherIntHolder {
        public long before = 11;
        public int value = -5;
        public String after = "keep";
    }

    static class OtherLongHolder {
        public int value2 = 11;
        public long value = -5;
    }

    static class DerivedStringHolder extends StringHolder {
        public String extra = "keep";
    }

    // Classes that break the contract: the field is missing, static, or of another type.
    static class IntValueHolder {
        public int value = 3;
    }

    static class NoValueHolder {
        public String text;
    }

    static class StaticValueHolder {
        public static String value = "static";
    }

    static class InitParamWithoutCfgPath {
        public String appId = "a";
        public String appVersion = "b";
        public int saveTasks = 1;
    }

    static class InitParamWithLongSaveTasks {
        public String appId = "a";
        public String appVersion = "b";
        public String cfgPath = "c";
        public long saveTasks = 1;
    }

    static class P2spTaskParamWithoutUrl {
        public String savePath = "p";
        public String saveName = "n";
    }

    static class TaskStateWithoutTokenErr {
        public long speed;
        public int stateCode;
        public long totalSize;
        public long downloadedSize;
        public int taskErrCode;
    }

    static class TaskStateWithByteStateCode {
        public long speed;
        public byte stateCode;
        public long totalSize;
        public long downloadedSize;
        public int taskErrCode;
        public int taskTokenErr;
    }

    @Test
    void stringHoldersOfDifferentClassesAreBothWritten() {
        FakeEngine.setOutputBytes(Fn.VERSION, Bytes.utf8("v1"));
        StringHolder plain = new StringHolder("old");
        OtherStringHolder other = new OtherStringHolder();
        DerivedStringHolder derived = new DerivedStringHolder();
        assertEquals(0, TrovDownloadAPI.version(plain));
        assertEquals(0, UntypedApi.version(other));
        assertEquals(0, TrovDownloadAPI.version(derived));
        assertEquals("v1", plain.value);
        assertEquals("v1", other.value);
        assertEquals("v1", derived.value);
        assertEquals(11, other.before);
        assertEquals(22, other.after);
        assertEquals("keep", other.other);
        assertEquals("keep", derived.extra);

        FakeEngine.setOutputLength(Fn.GET_TASK_INFO, 1);
        FakeEngine.setOutputBytes(Fn.GET_TASK_INFO, Bytes.utf8("x"));
        OtherStringHolder info = new OtherStringHolder();
        assertEquals(0, UntypedApi.getTaskInfo(1, "url", info));
        assertEquals("{\"url\":\"x\"}", info.value);
        assertEquals("keep", info.other);
    }

    @Test
    void intAndLongHoldersOfDifferentClassesAreBothWritten() {
        FakeEngine.setOutputLength(Fn.GET_FINISHED_TASKS, 6);
        IntHolder plainCount = new IntHolder(-1);
        OtherIntHolder otherCount = new OtherIntHolder();
        assertEquals(0, TrovDownloadAPI.getFinishedTask(null, plainCount));
        assertEquals(0, UntypedApi.getFinishedTask(null, otherCount));
        assertEquals(6, plainCount.value);
        assertEquals(6, otherCount.value);
        assertEquals(11, otherCount.before);
        assertEquals("keep", otherCount.after);

        FakeEngine.setOutputTaskId(-77);
        LongHolder plainId = new LongHolder();
        OtherLongHolder otherId = new OtherLongHolder();
        P2spTaskParam param = new P2spTaskParam("p", "n", "u");
        assertEquals(0, TrovDownloadAPI.createP2spTask(param, plainId));
        assertEquals(0, UntypedApi.createP2spTask(param, otherId));
        assertEquals(-77, plainId.value);
        assertEquals(-77, otherId.value);
        assertEquals(11, otherId.value2);
    }

    static final class Broken {
        final String name;
        final Executable call;

        Broken(String name, Executable call) {
            this.name = name;
            this.call = call;
        }

        @Override
        public String toString() {
            return name;
        }
    }

    static List<Broken> brokenObjects() {
        return Lists.of(
                new Broken("version, holder with an int value",
                           () -> UntypedApi.version(new IntValueHolder())),
                new Broken("login, holder without value",
                           () -> UntypedApi.login("user", new NoValueHolder())),
                new Broken("login, holder with a static value",
                           () -> UntypedApi.login("user", new StaticValueHolder())),
                new Broken("getTaskInfo url, holder with an int value",
                           () -> UntypedApi.getTaskInfo(1, "url", new IntValueHolder())),
                new Broken("getTaskInfo traffic, holder without value",
                           () -> UntypedApi.getTaskInfo(1, "traffic", new NoValueHolder())),
                new Broken("createP2spTask, id holder with a String value",
                           () -> UntypedApi.createP2spTask(new P2spTaskParam("p", "n", "u"),
                                                           new StringHolder())),
                new Broken("createP2spTask, parameter without url",
                           () -> UntypedApi.createP2spTask(new P2spTaskParamWithoutUrl(), new LongHolder())),
                new Broken("init, parameter without cfgPath",
                           () -> UntypedApi.init(new InitParamWithoutCfgPath())),
                new Broken("init, parameter with a long saveTasks",
                           () -> UntypedApi.init(new InitParamWithLongSaveTasks())),
                new Broken("getTaskState, state without taskTokenErr",
                           () -> UntypedApi.getTaskState(1, new TaskStateWithoutTokenErr())),
                new Broken("getTaskState, state with a byte stateCode",
                           () -> UntypedApi.getTaskState(1, new TaskStateWithByteStateCode())),
                new Broken("getUnfinishedTask with an array, count holder with a long value",
                           () -> UntypedApi.getUnfinishedTask(new long[3], new LongHolder())),
                new Broken("getFinishedTask without an array, count holder with a String value",
                           () -> UntypedApi.getFinishedTask(null, new StringHolder())));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("brokenObjects")
    void aMissingFieldLeavesTheJvmsNoSuchFieldErrorToTheCaller(Broken broken) {
        FakeEngine.setOutputLength(Fn.GET_TASK_INFO, 0);
        assertThrows(NoSuchFieldError.class, broken.call);
        // Whatever the bridge took on that path was given back: the next call works as ever.
        FakeEngine.setOutputBytes(Fn.VERSION, Bytes.utf8("after"));
        StringHolder after = new StringHolder();
        assertEquals(0, TrovDownloadAPI.version(after));
        assertEquals("after", after.value);
    }

    // --- Written on success only: an engine failure leaves the object as Java left it ------------------

    static final class Failing extends EngineCall<IntSupplier> {
        final Runnable untouched;

        Failing(String name, Fn fn, IntSupplier call, Runnable untouched) {
            super(name, fn, call);
            this.untouched = untouched;
        }
    }

    static List<Failing> failingCalls() {
        StringHolder login = new StringHolder("before");
        StringHolder version = new StringHolder("before");
        StringHolder nullBefore = new StringHolder(null);
        TaskState state = new TaskState();
        state.speed = 11;
        state.stateCode = 12;
        state.totalSize = 13;
        state.downloadedSize = 14;
        state.taskErrCode = 15;
        state.taskTokenErr = 16;
        StringHolder url = new StringHolder("before");
        StringHolder savePath = new StringHolder("before");
        StringHolder saveName = new StringHolder("before");
        return Lists.of(
                new Failing("login", Fn.LOGIN, () -> TrovDownloadAPI.login("user", login),
                            () -> assertEquals("before", login.value)),
                new Failing("version", Fn.VERSION, () -> TrovDownloadAPI.version(version),
                            () -> assertEquals("before", version.value)),
                new Failing("version, holder holding null", Fn.VERSION,
                            () -> TrovDownloadAPI.version(nullBefore),
                            () -> assertNull(nullBefore.value)),
                new Failing("getTaskState", Fn.GET_TASK_STATE, () -> TrovDownloadAPI.getTaskState(1, state),
                            () -> assertArrayEquals(new long[] {11, 12, 13, 14, 15, 16},
                                                    new long[] {state.speed, state.stateCode, state.totalSize,
                                                                state.downloadedSize, state.taskErrCode,
                                                                state.taskTokenErr})),
                new Failing("getTaskInfo url", Fn.GET_TASK_INFO,
                            () -> TrovDownloadAPI.getTaskInfo(1, "url", url),
                            () -> assertEquals("before", url.value)),
                new Failing("getTaskInfo save_path", Fn.GET_TASK_INFO,
                            () -> TrovDownloadAPI.getTaskInfo(1, "save_path", savePath),
                            () -> assertEquals("before", savePath.value)),
                new Failing("getTaskInfo save_name", Fn.GET_TASK_INFO,
                            () -> TrovDownloadAPI.getTaskInfo(1, "save_name", saveName),
                            () -> assertEquals("before", saveName.value)));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("failingCalls")
    void anEngineFailureLeavesSuccessOnlyObjectsUntouched(Failing c) {
        // The engine writes its outputs and still fails: nothing of them may reach Java.
        FakeEngine.setResult(c.fn, -3);
        FakeEngine.setOutputBytes(Fn.LOGIN, Bytes.utf8("answer"));
        FakeEngine.setOutputBytes(Fn.VERSION, Bytes.utf8("1.0"));
        FakeEngine.setOutputBytes(Fn.GET_TASK_INFO, Bytes.utf8("value"));
        FakeEngine.setOutputLength(Fn.GET_TASK_INFO, 5);
        FakeEngine.setOutputState(1, 2, 3, (byte) 4, 5, 6);
        assertEquals(-3, c.call.getAsInt());
        assertEquals(1, FakeEngine.callCount(c.fn));
        c.untouched.run();
    }
}
