// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import com.morvex.open.dlsdk.testing.FakeEngine;
import com.morvex.open.dlsdk.testing.FakeEngine.Fn;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * The same library behind a TrovDownloadAPI that declares its methods as instance methods: one method
 * of each kind (scalar, object in, text in and out, id out, record out, array, info text).
 */
class InstanceFormTest extends ScriptedEngineFixture {
    private final TrovDownloadAPI api = new TrovDownloadAPI();

    @Test
    void declaresTheSeventeenNativesAsInstanceMethods() {
        ApiSignatures.assertNativeMethods(TrovDownloadAPI.class, false);
    }

    @ParameterizedTest(name = "setUploadSwitch({0})")
    @ValueSource(ints = {Integer.MIN_VALUE, -1, 0, 2, Integer.MAX_VALUE})
    void scalarArgumentsAndResultsPassUnchanged(int value) {
        FakeEngine.setResult(Fn.SET_UPLOAD_SWITCH, value);
        assertEquals(value, api.setUploadSwitch(value));
        assertEquals(value, FakeEngine.lastInt(Fn.SET_UPLOAD_SWITCH));
        assertEquals(0, new TrovDownloadAPI().setDynamicLinkAcceleration(true));
        assertEquals(1, FakeEngine.lastInt(Fn.SET_DYNAMIC_LINK_ACCELERATION));
        assertEquals(0, api.deleteTask(Long.MIN_VALUE, false));
        assertEquals(Long.MIN_VALUE, FakeEngine.lastTaskId(Fn.DELETE_TASK));
        assertEquals(0, FakeEngine.lastInt(Fn.DELETE_TASK));
    }

    @Test
    void initPassesItsTextsAndSwitch() {
        assertEquals(0, api.init(new InitParam("a\u0000b", "\uD83D\uDE00", null, -1)));
        Bytes.assertBytes(Bytes.of('a', 0xC0, 0x80, 'b'), FakeEngine.lastString(Fn.INIT, 0), "appId");
        Bytes.assertBytes(Bytes.of(0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80), FakeEngine.lastString(Fn.INIT, 1),
                          "appVersion");
        Bytes.assertBytes(null, FakeEngine.lastString(Fn.INIT, 2), "cfgPath");
        assertEquals(1, FakeEngine.lastInt(Fn.INIT));
        assertEquals(TrovDownloadAPI.DL_ERR_INVALID_ARGUMENT, api.init(null));
        assertEquals(1, FakeEngine.callCount(Fn.INIT));
    }

    @Test
    void loginAndVersionCarryTextsBothWays() {
        FakeEngine.setOutputBytes(Fn.LOGIN, Bytes.of(0xF0, 0x9F, 0x98, 0x80));
        StringHolder answer = new StringHolder();
        assertEquals(0, api.login(null, answer));
        assertNull(FakeEngine.lastString(Fn.LOGIN, 0));
        assertEquals("\uD83D\uDE00", answer.value);

        FakeEngine.setOutputBytes(Fn.VERSION, Bytes.utf8("2.0"));
        StringHolder version = new StringHolder();
        assertEquals(0, api.version(version));
        assertEquals("2.0", version.value);
        FakeEngine.setResult(Fn.VERSION, -8);
        assertEquals(-8, api.version(version));
        assertEquals("2.0", version.value);
        assertEquals(TrovDownloadAPI.DL_ERR_INVALID_ARGUMENT, api.version(null));
        assertEquals(2, FakeEngine.callCount(Fn.VERSION));
    }

    @Test
    void tasksCarryIdsStatesAndLists() {
        FakeEngine.setOutputTaskId(-2);
        LongHolder id = new LongHolder(42);
        assertEquals(0, api.createP2spTask(new P2spTaskParam("/d", "n", "u"), id));
        assertEquals(-2, id.value);

        FakeEngine.setOutputState(1, 2, 3, (byte) 0xFF, -1, 6);
        TaskState state = new TaskState();
        assertEquals(0, api.getTaskState(id.value, state));
        assertEquals(-2, FakeEngine.lastTaskId(Fn.GET_TASK_STATE));
        assertEquals(255, state.stateCode);
        assertEquals(-1, state.taskErrCode);
        assertEquals(3, state.downloadedSize);

        FakeEngine.setOutputIds(Fn.GET_FINISHED_TASKS, -2);
        FakeEngine.setOutputLength(Fn.GET_FINISHED_TASKS, 1);
        long[] ids = {9, 9};
        IntHolder count = new IntHolder();
        assertEquals(0, api.getFinishedTask(ids, count));
        assertArrayEquals(new long[] {-2, 9}, ids);
        assertEquals(1, count.value);
    }

    @Test
    void getTaskInfoGivesItsJsonTexts() {
        FakeEngine.setOutputBytes(Fn.GET_TASK_INFO, Bytes.utf8("/data/a.bin"));
        FakeEngine.setOutputLength(Fn.GET_TASK_INFO, 11);
        StringHolder info = new StringHolder();
        assertEquals(0, api.getTaskInfo(1, "save_path", info));
        assertEquals("{\"save_path\":\"/data/a.bin\"}", info.value);

        FakeEngine.setResult(Fn.GET_TASK_INFO, -4);
        assertEquals(-4, api.getTaskInfo(1, "traffic", info));
        assertEquals("{\"dcdn_size\":0,\"origin_size\":0,\"p2p_size\":0,\"p2s_size\":0}", info.value);

        assertEquals(TrovDownloadAPI.DL_ERR_UNSUPPORTED_INFO_KEY, api.getTaskInfo(1, "URL", info));
        assertEquals(2, FakeEngine.callCount(Fn.GET_TASK_INFO));
    }
}
