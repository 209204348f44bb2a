// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

import static com.morvex.open.dlsdk.bench.Fixture.LOGIN_TEXT;
import static com.morvex.open.dlsdk.bench.Fixture.TASK_ID;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.IntHolder;
import com.morvex.open.dlsdk.LongHolder;
import com.morvex.open.dlsdk.P2spTaskParam;
import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TaskState;
import java.nio.charset.StandardCharsets;
import jnr.ffi.LibraryLoader;
import jnr.ffi.LibraryOption;
import jnr.ffi.Memory;
import jnr.ffi.Pointer;
import jnr.ffi.Runtime;
import jnr.ffi.annotations.Out;

/**
 * A user's own binding of the engine with JNR-FFI, written for speed: errno not saved, native
 * buffers allocated once per binding and reused, strings of records written into a reused buffer,
 * String arguments left to JNR's own conversion.
 */
final class JnrContender implements Contender {
    /** The engine's functions, bound by JNR-FFI. */
    public interface Pelorn {
        int trov_dl_init(Pointer param);
        int trov_dl_uninit();
        int trov_dl_login(String text, Pointer buffer);
        int trov_dl_version(Pointer buffer, Pointer length);
        int trov_dl_create_p2sp_task(Pointer param, Pointer taskId);
        int trov_dl_start_task(long taskId);
        int trov_dl_stop_task(long taskId);
        int trov_dl_delete_task(long taskId, int flag);
        int trov_dl_get_task_state(long taskId, Pointer state);
        int trov_dl_get_unfinished_tasks(@Out long[] ids, Pointer count);
        int trov_dl_get_finished_tasks(@Out long[] ids, Pointer count);
        int trov_dl_get_task_info(long taskId, String key, Pointer area, Pointer length);
        int trov_dl_set_concurrent_task_count(int count);
        int trov_dl_set_download_speed_limit(int limit);
        int trov_dl_set_upload_speed_limit(int limit);
        int trov_dl_set_upload_switch(int value);
        int trov_dl_set_dynamic_link_acceleration(int enabled);
    }

    static final Pelorn LIB = LibraryLoader.create(Pelorn.class)
            .option(LibraryOption.IgnoreError, true)
            .load(System.getProperty("bench.engine"));
    static final Runtime RUNTIME = Runtime.getRuntime(LIB);

    /** One binding's reused native memory, and the API's methods on top of the engine's. */
    static final class User {
        private final Pointer record = Memory.allocateDirect(RUNTIME, 40);
        private final Pointer buffer = Memory.allocateDirect(RUNTIME, 4096);
        private final Pointer word = Memory.allocateDirect(RUNTIME, 8);
        private final Pointer strings = Memory.allocateDirect(RUNTIME, 1024);
        private final byte[] value = new byte[4096];
        private long used;

        /** The string's address in the reused buffer, NUL-terminated; 0 for null. */
        private long string(String s) {
            if (s == null) return 0;
            byte[] bytes = s.getBytes(StandardCharsets.UTF_8);
            long at = used;
            strings.put(at, bytes, 0, bytes.length);
            strings.putByte(at + bytes.length, (byte) 0);
            used += bytes.length + 1;
            return strings.address() + at;
        }

        int init(InitParam param) {
            used = 0;
            record.putLong(0, string(param.appId));
            record.putLong(8, string(param.appVersion));
            record.putLong(16, string(param.cfgPath));
            record.putByte(24, (byte) (param.saveTasks != 0 ? 1 : 0));
            return LIB.trov_dl_init(record);
        }

        int login(String text, StringHolder answer) {
            buffer.setMemory(0, 4096, (byte) 0);
            int rc = LIB.trov_dl_login(text, buffer);
            if (rc == 0) answer.value = buffer.getString(0, 4096, StandardCharsets.UTF_8);
            return rc;
        }

        int version(StringHolder version) {
            buffer.setMemory(0, 128, (byte) 0);
            word.putInt(0, 128);
            int rc = LIB.trov_dl_version(buffer, word);
            if (rc == 0) version.value = buffer.getString(0, 128, StandardCharsets.UTF_8);
            return rc;
        }

        int createP2spTask(P2spTaskParam param, LongHolder taskId) {
            used = 0;
            record.putLong(0, string(param.savePath));
            record.putLong(8, string(param.saveName));
            record.putLong(16, string(param.url));
            word.putLong(0, 0);
            int rc = LIB.trov_dl_create_p2sp_task(record, word);
            taskId.value = word.getLong(0);
            return rc;
        }

        int getTaskState(long taskId, TaskState state) {
            record.setMemory(0, 40, (byte) 0);
            int rc = LIB.trov_dl_get_task_state(taskId, record);
            if (rc == 0) {
                state.speed = record.getLong(0);
                state.stateCode = record.getByte(24) & 0xFF;
                state.totalSize = record.getLong(8);
                state.downloadedSize = record.getLong(16);
                state.taskErrCode = record.getInt(28);
                state.taskTokenErr = record.getInt(32);
            }
            return rc;
        }

        int getUnfinishedTask(long[] ids, IntHolder count) {
            word.putInt(0, ids == null ? 0 : ids.length);
            int rc = LIB.trov_dl_get_unfinished_tasks(ids, word);
            count.value = word.getInt(0);
            return rc;
        }

        int getFinishedTask(long[] ids, IntHolder count) {
            word.putInt(0, ids == null ? 0 : ids.length);
            int rc = LIB.trov_dl_get_finished_tasks(ids, word);
            count.value = word.getInt(0);
            return rc;
        }

        int getTaskInfo(long taskId, String key, StringHolder info) {
            if (key.equals("traffic")) {
                record.setMemory(0, 32, (byte) 0);
                word.putInt(0, 32);
                int rc = LIB.trov_dl_get_task_info(taskId, key, record, word);
                info.value = UserJson.traffic(record.getLong(0), record.getLong(8), record.getLong(16),
                        record.getLong(24));
                return rc;
            }
            buffer.setMemory(0, 4096, (byte) 0);
            word.putInt(0, 4096);
            int rc = LIB.trov_dl_get_task_info(taskId, key, buffer, word);
            if (rc != 0) return rc;
            int n = Math.min(word.getInt(0), 4096);
            buffer.get(0, value, 0, n);
            info.value = UserJson.text(key, value, n);
            return 0;
        }
    }

    @Override
    public String name() {
        return "jnr";
    }

    @Override
    public Op op(Row row, Fixture f) {
        User u = new User();
        Pelorn lib = LIB;
        switch (row) {
            case INIT: return () -> u.init(f.init);
            case UNINIT: return () -> lib.trov_dl_uninit();
            case LOGIN: return () -> u.login(LOGIN_TEXT, f.text);
            case VERSION: return () -> u.version(f.text);
            case CREATE_P2SP_TASK: return () -> u.createP2spTask(f.task, f.id);
            case START_TASK: return () -> lib.trov_dl_start_task(TASK_ID);
            case STOP_TASK: return () -> lib.trov_dl_stop_task(TASK_ID);
            case DELETE_TASK: return () -> lib.trov_dl_delete_task(TASK_ID, 1);
            case GET_TASK_STATE: return () -> u.getTaskState(TASK_ID, f.state);
            case GET_UNFINISHED_TASK: return () -> u.getUnfinishedTask(f.ids, f.count);
            case GET_FINISHED_TASK: return () -> u.getFinishedTask(f.ids, f.count);
            case GET_TASK_INFO_URL: return () -> u.getTaskInfo(TASK_ID, "url", f.text);
            case GET_TASK_INFO_TRAFFIC: return () -> u.getTaskInfo(TASK_ID, "traffic", f.text);
            case SET_CONCURRENT_TASK_COUNT: return () -> lib.trov_dl_set_concurrent_task_count(5);
            case SET_DOWNLOAD_SPEED_LIMIT: return () -> lib.trov_dl_set_download_speed_limit(1024);
            case SET_UPLOAD_SPEED_LIMIT: return () -> lib.trov_dl_set_upload_speed_limit(256);
            case SET_UPLOAD_SWITCH: return () -> lib.trov_dl_set_upload_switch(1);
            case SET_DYNAMIC_LINK_ACCELERATION: return () -> lib.trov_dl_set_dynamic_link_acceleration(1);
            default: throw new IllegalArgumentException(row.name());
        }
    }
}
