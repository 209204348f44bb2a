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
import com.sun.jna.Memory;
import com.sun.jna.Native;
import com.sun.jna.NativeLibrary;
import com.sun.jna.Pointer;
import java.nio.charset.StandardCharsets;

/**
 * A user's own binding of the engine with JNA's direct mapping (static native methods registered
 * on the library), written for speed: native buffers allocated once per binding and reused, strings
 * of records written into a reused buffer, String arguments left to JNA's own conversion.
 */
final class JnaContender implements Contender {
    /** The engine's functions, bound by JNA. */
    static final class Pelorn {
        static {
            Native.register(Pelorn.class, NativeLibrary.getInstance(System.getProperty("bench.engine")));
        }

        private Pelorn() {}

        static native int trov_dl_init(Pointer param);
        static native int trov_dl_uninit();
        static native int trov_dl_login(String text, Pointer buffer);
        static native int trov_dl_version(Pointer buffer, Pointer length);
        static native int trov_dl_create_p2sp_task(Pointer param, Pointer taskId);
        static native int trov_dl_start_task(long taskId);
        static native int trov_dl_stop_task(long taskId);
        static native int trov_dl_delete_task(long taskId, int flag);
        static native int trov_dl_get_task_state(long taskId, Pointer state);
        static native int trov_dl_get_unfinished_tasks(long[] ids, Pointer count);
        static native int trov_dl_get_finished_tasks(long[] ids, Pointer count);
        static native int trov_dl_get_task_info(long taskId, String key, Pointer area, Pointer length);
        static native int trov_dl_set_concurrent_task_count(int count);
        static native int trov_dl_set_download_speed_limit(int limit);
        static native int trov_dl_set_upload_speed_limit(int limit);
        static native int trov_dl_set_upload_switch(int value);
        static native int trov_dl_set_dynamic_link_acceleration(int enabled);
    }

    /** One binding's reused native memory, and the API's methods on top of the engine's. */
    static final class User {
        private final Memory record = new Memory(40);
        private final Memory buffer = new Memory(4096);
        private final Memory word = new Memory(8);
        private final Memory strings = new Memory(1024);
        private final byte[] value = new byte[4096];
        private final long stringsAddress = Pointer.nativeValue(strings);
        private long used;

        /** The string's address in the reused buffer, NUL-terminated; 0 for null. */
        private long string(String s) {
            if (s == null) return 0;
            byte[] bytes = s.getBytes(StandardCharsets.UTF_8);
            long at = used;
            strings.write(at, bytes, 0, bytes.length);
            strings.setByte(at + bytes.length, (byte) 0);
            used += bytes.length + 1;
            return stringsAddress + at;
        }

        int init(InitParam param) {
            used = 0;
            record.setLong(0, string(param.appId));
            record.setLong(8, string(param.appVersion));
            record.setLong(16, string(param.cfgPath));
            record.setByte(24, (byte) (param.saveTasks != 0 ? 1 : 0));
            return Pelorn.trov_dl_init(record);
        }

        int login(String text, StringHolder answer) {
            buffer.clear(4096);
            int rc = Pelorn.trov_dl_login(text, buffer);
            if (rc == 0) answer.value = buffer.getString(0, "UTF-8");
            return rc;
        }

        int version(StringHolder version) {
            buffer.clear(128);
            word.setInt(0, 128);
            int rc = Pelorn.trov_dl_version(buffer, word);
            if (rc == 0) version.value = buffer.getString(0, "UTF-8");
            return rc;
        }

        int createP2spTask(P2spTaskParam param, LongHolder taskId) {
            used = 0;
            record.setLong(0, string(param.savePath));
            record.setLong(8, string(param.saveName));
            record.setLong(16, string(param.url));
            word.setLong(0, 0);
            int rc = Pelorn.trov_dl_create_p2sp_task(record, word);
            taskId.value = word.getLong(0);
            return rc;
        }

        int getTaskState(long taskId, TaskState state) {
            record.clear(40);
            int rc = Pelorn.trov_dl_get_task_state(taskId, record);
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
            word.setInt(0, ids == null ? 0 : ids.length);
            int rc = Pelorn.trov_dl_get_unfinished_tasks(ids, word);
            count.value = word.getInt(0);
            return rc;
        }

        int getFinishedTask(long[] ids, IntHolder count) {
            word.setInt(0, ids == null ? 0 : ids.length);
            int rc = Pelorn.trov_dl_get_finished_tasks(ids, word);
            count.value = word.getInt(0);
            return rc;
        }

        int getTaskInfo(long taskId, String key, StringHolder info) {
            if (key.equals("traffic")) {
                record.clear(32);
                word.setInt(0, 32);
                int rc = Pelorn.trov_dl_get_task_info(taskId, key, record, word);
                info.value = UserJson.traffic(record.getLong(0), record.getLong(8), record.getLong(16),
                        record.getLong(24));
                return rc;
            }
            buffer.clear(4096);
            word.setInt(0, 4096);
            int rc = Pelorn.trov_dl_get_task_info(taskId, key, buffer, word);
            if (rc != 0) return rc;
            int n = Math.min(word.getInt(0), 4096);
            buffer.read(0, value, 0, n);
            info.value = UserJson.text(key, value, n);
            return 0;
        }
    }

    @Override
    public String name() {
        return "jna";
    }

    @Override
    public Op op(Row row, Fixture f) {
        User u = new User();
        switch (row) {
            case INIT: return () -> u.init(f.init);
            case UNINIT: return () -> Pelorn.trov_dl_uninit();
            case LOGIN: return () -> u.login(LOGIN_TEXT, f.text);
            case VERSION: return () -> u.version(f.text);
            case CREATE_P2SP_TASK: return () -> u.createP2spTask(f.task, f.id);
            case START_TASK: return () -> Pelorn.trov_dl_start_task(TASK_ID);
            case STOP_TASK: return () -> Pelorn.trov_dl_stop_task(TASK_ID);
            case DELETE_TASK: return () -> Pelorn.trov_dl_delete_task(TASK_ID, 1);
            case GET_TASK_STATE: return () -> u.getTaskState(TASK_ID, f.state);
            case GET_UNFINISHED_TASK: return () -> u.getUnfinishedTask(f.ids, f.count);
            case GET_FINISHED_TASK: return () -> u.getFinishedTask(f.ids, f.count);
            case GET_TASK_INFO_URL: return () -> u.getTaskInfo(TASK_ID, "url", f.text);
            case GET_TASK_INFO_TRAFFIC: return () -> u.getTaskInfo(TASK_ID, "traffic", f.text);
            case SET_CONCURRENT_TASK_COUNT: return () -> Pelorn.trov_dl_set_concurrent_task_count(5);
            case SET_DOWNLOAD_SPEED_LIMIT: return () -> Pelorn.trov_dl_set_download_speed_limit(1024);
            case SET_UPLOAD_SPEED_LIMIT: return () -> Pelorn.trov_dl_set_upload_speed_limit(256);
            case SET_UPLOAD_SWITCH: return () -> Pelorn.trov_dl_set_upload_switch(1);
            case SET_DYNAMIC_LINK_ACCELERATION: return () -> Pelorn.trov_dl_set_dynamic_link_acceleration(1);
            default: throw new IllegalArgumentException(row.name());
        }
    }
}
