// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

import static com.morvex.open.dlsdk.bench.Fixture.LOGIN_TEXT;
import static com.morvex.open.dlsdk.bench.Fixture.TASK_ID;

import com.morvex.open.dlsdk.client.Engine;
import com.morvex.open.dlsdk.client.Task;

/**
 * The client layer over ours: each row's wrapped call (an engine's or a task's method), which makes the
 * raw call of the same row and turns its answer into a value or an exception. Its engine handle is
 * opened once, by the first op, and stays open (the no-op engine keeps no state, so the raw rows of the
 * other contenders are not disturbed). init and uninit are the handle's open and close, which cannot be
 * timed beside an open handle: {@link WatchCost} times them.
 */
final class LayerContender implements Contender {
    private static Engine engine;

    static synchronized Engine engine(Fixture f) {
        if (engine == null) engine = Engine.open(f.init);
        return engine;
    }

    @Override
    public String name() {
        return "layer";
    }

    @Override
    public boolean covers(Row row) {
        return row != Row.INIT && row != Row.UNINIT;
    }

    @Override
    public boolean answersLikeOurs() {
        return false;
    }

    @Override
    public Op op(Row row, Fixture f) {
        Engine e = engine(f);
        Task task = e.task(TASK_ID);
        switch (row) {
            case LOGIN: return () -> e.login(LOGIN_TEXT).length();
            case VERSION: return () -> Engine.version().length();
            case CREATE_P2SP_TASK: return () -> (int) e.createTask(f.task.savePath, f.task.saveName, f.task.url).id();
            case START_TASK: return () -> {
                task.start();
                return 0;
            };
            case STOP_TASK: return () -> {
                task.stop();
                return 0;
            };
            case DELETE_TASK: return () -> {
                task.delete(true);
                return 0;
            };
            case GET_TASK_STATE: return () -> task.status().stateCode();
            case GET_UNFINISHED_TASK: return () -> e.unfinishedTasks().size();
            case GET_FINISHED_TASK: return () -> e.finishedTasks().size();
            case GET_TASK_INFO_URL: return () -> task.url().length();
            case GET_TASK_INFO_TRAFFIC: return () -> (int) task.traffic().originSize();
            case SET_CONCURRENT_TASK_COUNT: return () -> {
                e.setConcurrentTaskCount(5);
                return 0;
            };
            case SET_DOWNLOAD_SPEED_LIMIT: return () -> {
                e.setDownloadSpeedLimit(1024);
                return 0;
            };
            case SET_UPLOAD_SPEED_LIMIT: return () -> {
                e.setUploadSpeedLimit(256);
                return 0;
            };
            case SET_UPLOAD_SWITCH: return () -> {
                e.setUploadSwitch(1);
                return 0;
            };
            case SET_DYNAMIC_LINK_ACCELERATION: return () -> {
                e.setDynamicLinkAcceleration(true);
                return 0;
            };
            default: throw new IllegalArgumentException(row.name());
        }
    }
}
