// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.client;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.IntHolder;
import com.morvex.open.dlsdk.LongHolder;
import com.morvex.open.dlsdk.P2spTaskParam;
import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TaskState;
import com.morvex.open.dlsdk.TrovDownloadAPI;

/**
 * The engine through the native class, the one of the process. The class {@code TrovDownloadAPI}, and with
 * it the native library, loads at the first call, not before.
 */
final class NativeCalls extends EngineCalls {
    static final NativeCalls INSTANCE = new NativeCalls();

    private NativeCalls() {}

    @Override
    protected int init(InitParam param) {
        return TrovDownloadAPI.init(param);
    }

    @Override
    protected int uninit() {
        return TrovDownloadAPI.uninit();
    }

    @Override
    protected int login(String text, StringHolder answer) {
        return TrovDownloadAPI.login(text, answer);
    }

    @Override
    protected int version(StringHolder version) {
        return TrovDownloadAPI.version(version);
    }

    @Override
    protected int createP2spTask(P2spTaskParam param, LongHolder taskId) {
        return TrovDownloadAPI.createP2spTask(param, taskId);
    }

    @Override
    protected int startTask(long taskId) {
        return TrovDownloadAPI.startTask(taskId);
    }

    @Override
    protected int stopTask(long taskId) {
        return TrovDownloadAPI.stopTask(taskId);
    }

    @Override
    protected int deleteTask(long taskId, boolean deleteFiles) {
        return TrovDownloadAPI.deleteTask(taskId, deleteFiles);
    }

    @Override
    protected int getTaskState(long taskId, TaskState state) {
        return TrovDownloadAPI.getTaskState(taskId, state);
    }

    @Override
    protected int getUnfinishedTask(long[] ids, IntHolder count) {
        return TrovDownloadAPI.getUnfinishedTask(ids, count);
    }

    @Override
    protected int getFinishedTask(long[] ids, IntHolder count) {
        return TrovDownloadAPI.getFinishedTask(ids, count);
    }

    @Override
    protected int getTaskInfo(long taskId, String key, StringHolder info) {
        return TrovDownloadAPI.getTaskInfo(taskId, key, info);
    }

    @Override
    protected int setConcurrentTaskCount(int count) {
        return TrovDownloadAPI.setConcurrentTaskCount(count);
    }

    @Override
    protected int setDownloadSpeedLimit(int limit) {
        return TrovDownloadAPI.setDownloadSpeedLimit(limit);
    }

    @Override
    protected int setUploadSpeedLimit(int limit) {
        return TrovDownloadAPI.setUploadSpeedLimit(limit);
    }

    @Override
    protected int setUploadSwitch(int value) {
        return TrovDownloadAPI.setUploadSwitch(value);
    }

    @Override
    protected int setDynamicLinkAcceleration(boolean enabled) {
        return TrovDownloadAPI.setDynamicLinkAcceleration(enabled);
    }
}
