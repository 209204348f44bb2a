// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

import static com.morvex.open.dlsdk.bench.Fixture.LOGIN_TEXT;
import static com.morvex.open.dlsdk.bench.Fixture.TASK_ID;

import com.morvex.open.dlsdk.TrovDownloadAPI;

/**
 * The three contenders that are JNI methods with the API's own signatures: the bridge ("ours"), the
 * empty-native floor and the contract floor. Each op is a lambda of its own, so each loop copy sees
 * one class.
 */
final class JniContenders {
    private JniContenders() {}

    static final Contender OURS = new Contender() {
        @Override
        public String name() {
            return "ours";
        }

        @Override
        public Op op(Row row, Fixture f) {
            switch (row) {
                case INIT: return () -> TrovDownloadAPI.init(f.init);
                case UNINIT: return () -> TrovDownloadAPI.uninit();
                case LOGIN: return () -> TrovDownloadAPI.login(LOGIN_TEXT, f.text);
                case VERSION: return () -> TrovDownloadAPI.version(f.text);
                case CREATE_P2SP_TASK: return () -> TrovDownloadAPI.createP2spTask(f.task, f.id);
                case START_TASK: return () -> TrovDownloadAPI.startTask(TASK_ID);
                case STOP_TASK: return () -> TrovDownloadAPI.stopTask(TASK_ID);
                case DELETE_TASK: return () -> TrovDownloadAPI.deleteTask(TASK_ID, true);
                case GET_TASK_STATE: return () -> TrovDownloadAPI.getTaskState(TASK_ID, f.state);
                case GET_UNFINISHED_TASK: return () -> TrovDownloadAPI.getUnfinishedTask(f.ids, f.count);
                case GET_FINISHED_TASK: return () -> TrovDownloadAPI.getFinishedTask(f.ids, f.count);
                case GET_TASK_INFO_URL: return () -> TrovDownloadAPI.getTaskInfo(TASK_ID, "url", f.text);
                case GET_TASK_INFO_TRAFFIC: return () -> TrovDownloadAPI.getTaskInfo(TASK_ID, "traffic", f.text);
                case SET_CONCURRENT_TASK_COUNT: return () -> TrovDownloadAPI.setConcurrentTaskCount(5);
                case SET_DOWNLOAD_SPEED_LIMIT: return () -> TrovDownloadAPI.setDownloadSpeedLimit(1024);
                case SET_UPLOAD_SPEED_LIMIT: return () -> TrovDownloadAPI.setUploadSpeedLimit(256);
                case SET_UPLOAD_SWITCH: return () -> TrovDownloadAPI.setUploadSwitch(1);
                case SET_DYNAMIC_LINK_ACCELERATION: return () -> TrovDownloadAPI.setDynamicLinkAcceleration(true);
                default: throw new IllegalArgumentException(row.name());
            }
        }
    };

    static final Contender EMPTY = new Contender() {
        @Override
        public String name() {
            return "empty";
        }

        @Override
        public Op op(Row row, Fixture f) {
            switch (row) {
                case INIT: return () -> EmptyNative.init(f.init);
                case UNINIT: return () -> EmptyNative.uninit();
                case LOGIN: return () -> EmptyNative.login(LOGIN_TEXT, f.text);
                case VERSION: return () -> EmptyNative.version(f.text);
                case CREATE_P2SP_TASK: return () -> EmptyNative.createP2spTask(f.task, f.id);
                case START_TASK: return () -> EmptyNative.startTask(TASK_ID);
                case STOP_TASK: return () -> EmptyNative.stopTask(TASK_ID);
                case DELETE_TASK: return () -> EmptyNative.deleteTask(TASK_ID, true);
                case GET_TASK_STATE: return () -> EmptyNative.getTaskState(TASK_ID, f.state);
                case GET_UNFINISHED_TASK: return () -> EmptyNative.getUnfinishedTask(f.ids, f.count);
                case GET_FINISHED_TASK: return () -> EmptyNative.getFinishedTask(f.ids, f.count);
                case GET_TASK_INFO_URL: return () -> EmptyNative.getTaskInfo(TASK_ID, "url", f.text);
                case GET_TASK_INFO_TRAFFIC: return () -> EmptyNative.getTaskInfo(TASK_ID, "traffic", f.text);
                case SET_CONCURRENT_TASK_COUNT: return () -> EmptyNative.setConcurrentTaskCount(5);
                case SET_DOWNLOAD_SPEED_LIMIT: return () -> EmptyNative.setDownloadSpeedLimit(1024);
                case SET_UPLOAD_SPEED_LIMIT: return () -> EmptyNative.setUploadSpeedLimit(256);
                case SET_UPLOAD_SWITCH: return () -> EmptyNative.setUploadSwitch(1);
                case SET_DYNAMIC_LINK_ACCELERATION: return () -> EmptyNative.setDynamicLinkAcceleration(true);
                default: throw new IllegalArgumentException(row.name());
            }
        }
    };

    static final Contender CONTRACT = new Contender() {
        @Override
        public String name() {
            return "contract";
        }

        @Override
        public Op op(Row row, Fixture f) {
            switch (row) {
                case INIT: return () -> ContractFloor.init(f.init);
                case UNINIT: return () -> ContractFloor.uninit();
                case LOGIN: return () -> ContractFloor.login(LOGIN_TEXT, f.text);
                case VERSION: return () -> ContractFloor.version(f.text);
                case CREATE_P2SP_TASK: return () -> ContractFloor.createP2spTask(f.task, f.id);
                case START_TASK: return () -> ContractFloor.startTask(TASK_ID);
                case STOP_TASK: return () -> ContractFloor.stopTask(TASK_ID);
                case DELETE_TASK: return () -> ContractFloor.deleteTask(TASK_ID, true);
                case GET_TASK_STATE: return () -> ContractFloor.getTaskState(TASK_ID, f.state);
                case GET_UNFINISHED_TASK: return () -> ContractFloor.getUnfinishedTask(f.ids, f.count);
                case GET_FINISHED_TASK: return () -> ContractFloor.getFinishedTask(f.ids, f.count);
                case GET_TASK_INFO_URL: return () -> ContractFloor.getTaskInfo(TASK_ID, "url", f.text);
                case GET_TASK_INFO_TRAFFIC: return () -> ContractFloor.getTaskInfo(TASK_ID, "traffic", f.text);
                case SET_CONCURRENT_TASK_COUNT: return () -> ContractFloor.setConcurrentTaskCount(5);
                case SET_DOWNLOAD_SPEED_LIMIT: return () -> ContractFloor.setDownloadSpeedLimit(1024);
                case SET_UPLOAD_SPEED_LIMIT: return () -> ContractFloor.setUploadSpeedLimit(256);
                case SET_UPLOAD_SWITCH: return () -> ContractFloor.setUploadSwitch(1);
                case SET_DYNAMIC_LINK_ACCELERATION: return () -> ContractFloor.setDynamicLinkAcceleration(true);
                default: throw new IllegalArgumentException(row.name());
            }
        }
    };
}
