// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

import static com.morvex.open.dlsdk.bench.Fixture.LOGIN_TEXT;
import static com.morvex.open.dlsdk.bench.Fixture.TASK_ID;
import static java.lang.foreign.ValueLayout.ADDRESS;
import static java.lang.foreign.ValueLayout.JAVA_BYTE;
import static java.lang.foreign.ValueLayout.JAVA_INT;
import static java.lang.foreign.ValueLayout.JAVA_LONG;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.IntHolder;
import com.morvex.open.dlsdk.LongHolder;
import com.morvex.open.dlsdk.P2spTaskParam;
import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TaskState;
import java.lang.foreign.Arena;
import java.lang.foreign.FunctionDescriptor;
import java.lang.foreign.Linker;
import java.lang.foreign.MemorySegment;
import java.lang.foreign.SegmentAllocator;
import java.lang.foreign.SymbolLookup;
import java.lang.invoke.MethodHandle;
import java.nio.file.Path;

/**
 * A user's own binding of the engine with the Foreign Function and Memory API (Java 22 or later),
 * written for speed: method handles in constants, native buffers allocated once per binding and
 * reused, strings of a call put into a reused buffer through a slicing allocator. Built twice: plain
 * downcalls, and downcalls with the critical linker option (no thread-state transition).
 */
public final class FfmContender implements Contender {
    /** The seventeen downcall handles. A record, so the JIT folds its fields once it is a constant. */
    record Handles(MethodHandle init, MethodHandle uninit, MethodHandle login, MethodHandle version,
            MethodHandle create, MethodHandle start, MethodHandle stop, MethodHandle delete, MethodHandle state,
            MethodHandle unfinished, MethodHandle finished, MethodHandle info, MethodHandle concurrent,
            MethodHandle download, MethodHandle upload, MethodHandle uploadSwitch, MethodHandle acceleration) {
        static Handles bind(boolean critical) {
            Linker linker = Linker.nativeLinker();
            SymbolLookup lib = SymbolLookup.libraryLookup(Path.of(System.getProperty("bench.engine")), Arena.global());
            Linker.Option[] options = critical ? new Linker.Option[] {Linker.Option.critical(false)}
                                               : new Linker.Option[0];
            class Binder {
                MethodHandle h(String name, FunctionDescriptor fd) {
                    return linker.downcallHandle(lib.find(name).orElseThrow(), fd, options);
                }
            }
            Binder b = new Binder();
            FunctionDescriptor ofInt = FunctionDescriptor.of(JAVA_INT, JAVA_INT);
            return new Handles(
                    b.h("trov_dl_init", FunctionDescriptor.of(JAVA_INT, ADDRESS)),
                    b.h("trov_dl_uninit", FunctionDescriptor.of(JAVA_INT)),
                    b.h("trov_dl_login", FunctionDescriptor.of(JAVA_INT, ADDRESS, ADDRESS)),
                    b.h("trov_dl_version", FunctionDescriptor.of(JAVA_INT, ADDRESS, ADDRESS)),
                    b.h("trov_dl_create_p2sp_task", FunctionDescriptor.of(JAVA_INT, ADDRESS, ADDRESS)),
                    b.h("trov_dl_start_task", FunctionDescriptor.of(JAVA_INT, JAVA_LONG)),
                    b.h("trov_dl_stop_task", FunctionDescriptor.of(JAVA_INT, JAVA_LONG)),
                    b.h("trov_dl_delete_task", FunctionDescriptor.of(JAVA_INT, JAVA_LONG, JAVA_INT)),
                    b.h("trov_dl_get_task_state", FunctionDescriptor.of(JAVA_INT, JAVA_LONG, ADDRESS)),
                    b.h("trov_dl_get_unfinished_tasks", FunctionDescriptor.of(JAVA_INT, ADDRESS, ADDRESS)),
                    b.h("trov_dl_get_finished_tasks", FunctionDescriptor.of(JAVA_INT, ADDRESS, ADDRESS)),
                    b.h("trov_dl_get_task_info", FunctionDescriptor.of(JAVA_INT, JAVA_LONG, ADDRESS, ADDRESS, ADDRESS)),
                    b.h("trov_dl_set_concurrent_task_count", ofInt),
                    b.h("trov_dl_set_download_speed_limit", ofInt),
                    b.h("trov_dl_set_upload_speed_limit", ofInt),
                    b.h("trov_dl_set_upload_switch", ofInt),
                    b.h("trov_dl_set_dynamic_link_acceleration", ofInt));
        }
    }

    static final Handles PLAIN = Handles.bind(false);
    static final Handles CRITICAL = Handles.bind(true);

    /** One binding's reused native memory, and the API's methods on top of the engine's. */
    static final class User {
        private final MemorySegment record;
        private final MemorySegment buffer;
        private final MemorySegment word;
        private final MemorySegment strings;
        private final MemorySegment idBuffer;
        private final byte[] value = new byte[4096];

        User() {
            Arena arena = Arena.ofAuto();
            record = arena.allocate(40, 8);
            buffer = arena.allocate(4096, 8);
            word = arena.allocate(8, 8);
            strings = arena.allocate(1024, 8);
            idBuffer = arena.allocate(8 * 64, 8);
        }

        private static MemorySegment string(SegmentAllocator a, String s) {
            return s == null ? MemorySegment.NULL : a.allocateFrom(s);
        }

        private static AssertionError fail(Throwable t) {
            return new AssertionError(t);
        }

        int init(Handles h, InitParam param) {
            SegmentAllocator a = SegmentAllocator.slicingAllocator(strings);
            record.set(ADDRESS, 0, string(a, param.appId));
            record.set(ADDRESS, 8, string(a, param.appVersion));
            record.set(ADDRESS, 16, string(a, param.cfgPath));
            record.set(JAVA_BYTE, 24, (byte) (param.saveTasks != 0 ? 1 : 0));
            try {
                return (int) h.init().invokeExact(record);
            } catch (Throwable t) {
                throw fail(t);
            }
        }

        int login(Handles h, String text, StringHolder answer) {
            MemorySegment chars = string(SegmentAllocator.slicingAllocator(strings), text);
            buffer.fill((byte) 0);
            int rc;
            try {
                rc = (int) h.login().invokeExact(chars, buffer);
            } catch (Throwable t) {
                throw fail(t);
            }
            if (rc == 0) answer.value = buffer.getString(0);
            return rc;
        }

        int version(Handles h, StringHolder version) {
            MemorySegment text = buffer.asSlice(0, 128);
            text.fill((byte) 0);
            word.set(JAVA_INT, 0, 128);
            int rc;
            try {
                rc = (int) h.version().invokeExact(text, word);
            } catch (Throwable t) {
                throw fail(t);
            }
            if (rc == 0) version.value = text.getString(0);
            return rc;
        }

        int createP2spTask(Handles h, P2spTaskParam param, LongHolder taskId) {
            SegmentAllocator a = SegmentAllocator.slicingAllocator(strings);
            record.set(ADDRESS, 0, string(a, param.savePath));
            record.set(ADDRESS, 8, string(a, param.saveName));
            record.set(ADDRESS, 16, string(a, param.url));
            word.set(JAVA_LONG, 0, 0);
            int rc;
            try {
                rc = (int) h.create().invokeExact(record, word);
            } catch (Throwable t) {
                throw fail(t);
            }
            taskId.value = word.get(JAVA_LONG, 0);
            return rc;
        }

        int getTaskState(Handles h, long taskId, TaskState state) {
            record.fill((byte) 0);
            int rc;
            try {
                rc = (int) h.state().invokeExact(taskId, record);
            } catch (Throwable t) {
                throw fail(t);
            }
            if (rc == 0) {
                state.speed = record.get(JAVA_LONG, 0);
                state.stateCode = record.get(JAVA_BYTE, 24) & 0xFF;
                state.totalSize = record.get(JAVA_LONG, 8);
                state.downloadedSize = record.get(JAVA_LONG, 16);
                state.taskErrCode = record.get(JAVA_INT, 28);
                state.taskTokenErr = record.get(JAVA_INT, 32);
            }
            return rc;
        }

        int list(MethodHandle fn, long[] ids, IntHolder count) {
            int capacity = ids == null ? 0 : ids.length;
            word.set(JAVA_INT, 0, capacity);
            MemorySegment buffer = ids == null ? MemorySegment.NULL : idBuffer;
            int rc;
            try {
                rc = (int) fn.invokeExact(buffer, word);
            } catch (Throwable t) {
                throw fail(t);
            }
            int n = word.get(JAVA_INT, 0);
            if (capacity > 0) MemorySegment.copy(idBuffer, JAVA_LONG, 0, ids, 0, Math.min(Math.max(n, 0), capacity));
            count.value = n;
            return rc;
        }

        int getTaskInfo(Handles h, long taskId, String key, StringHolder info) {
            MemorySegment chars = SegmentAllocator.slicingAllocator(strings).allocateFrom(key);
            if (key.equals("traffic")) {
                MemorySegment traffic = record.asSlice(0, 32);
                traffic.fill((byte) 0);
                word.set(JAVA_INT, 0, 32);
                int rc;
                try {
                    rc = (int) h.info().invokeExact(taskId, chars, traffic, word);
                } catch (Throwable t) {
                    throw fail(t);
                }
                info.value = UserJson.traffic(traffic.get(JAVA_LONG, 0), traffic.get(JAVA_LONG, 8),
                        traffic.get(JAVA_LONG, 16), traffic.get(JAVA_LONG, 24));
                return rc;
            }
            buffer.fill((byte) 0);
            word.set(JAVA_INT, 0, 4096);
            int rc;
            try {
                rc = (int) h.info().invokeExact(taskId, chars, buffer, word);
            } catch (Throwable t) {
                throw fail(t);
            }
            if (rc != 0) return rc;
            int n = Math.min(word.get(JAVA_INT, 0), 4096);
            MemorySegment.copy(buffer, JAVA_BYTE, 0, value, 0, n);
            info.value = UserJson.text(key, value, n);
            return 0;
        }

        static int call(MethodHandle fn) {
            try {
                return (int) fn.invokeExact();
            } catch (Throwable t) {
                throw fail(t);
            }
        }

        static int call(MethodHandle fn, long id) {
            try {
                return (int) fn.invokeExact(id);
            } catch (Throwable t) {
                throw fail(t);
            }
        }

        static int call(MethodHandle fn, long id, int flag) {
            try {
                return (int) fn.invokeExact(id, flag);
            } catch (Throwable t) {
                throw fail(t);
            }
        }

        static int call(MethodHandle fn, int v) {
            try {
                return (int) fn.invokeExact(v);
            } catch (Throwable t) {
                throw fail(t);
            }
        }
    }

    private final boolean critical;

    /** Called by the harness through reflection, as this class needs Java 22. */
    public FfmContender(boolean critical) {
        this.critical = critical;
    }

    @Override
    public String name() {
        return critical ? "ffm-critical" : "ffm";
    }

    // Two copies of the same table, so that every op reads its handles from a constant.
    @Override
    public Op op(Row row, Fixture f) {
        User u = new User();
        if (critical) {
            switch (row) {
                case INIT: return () -> u.init(CRITICAL, f.init);
                case UNINIT: return () -> User.call(CRITICAL.uninit());
                case LOGIN: return () -> u.login(CRITICAL, LOGIN_TEXT, f.text);
                case VERSION: return () -> u.version(CRITICAL, f.text);
                case CREATE_P2SP_TASK: return () -> u.createP2spTask(CRITICAL, f.task, f.id);
                case START_TASK: return () -> User.call(CRITICAL.start(), TASK_ID);
                case STOP_TASK: return () -> User.call(CRITICAL.stop(), TASK_ID);
                case DELETE_TASK: return () -> User.call(CRITICAL.delete(), TASK_ID, 1);
                case GET_TASK_STATE: return () -> u.getTaskState(CRITICAL, TASK_ID, f.state);
                case GET_UNFINISHED_TASK: return () -> u.list(CRITICAL.unfinished(), f.ids, f.count);
                case GET_FINISHED_TASK: return () -> u.list(CRITICAL.finished(), f.ids, f.count);
                case GET_TASK_INFO_URL: return () -> u.getTaskInfo(CRITICAL, TASK_ID, "url", f.text);
                case GET_TASK_INFO_TRAFFIC: return () -> u.getTaskInfo(CRITICAL, TASK_ID, "traffic", f.text);
                case SET_CONCURRENT_TASK_COUNT: return () -> User.call(CRITICAL.concurrent(), 5);
                case SET_DOWNLOAD_SPEED_LIMIT: return () -> User.call(CRITICAL.download(), 1024);
                case SET_UPLOAD_SPEED_LIMIT: return () -> User.call(CRITICAL.upload(), 256);
                case SET_UPLOAD_SWITCH: return () -> User.call(CRITICAL.uploadSwitch(), 1);
                case SET_DYNAMIC_LINK_ACCELERATION: return () -> User.call(CRITICAL.acceleration(), 1);
                default: throw new IllegalArgumentException(row.name());
            }
        }
        switch (row) {
            case INIT: return () -> u.init(PLAIN, f.init);
            case UNINIT: return () -> User.call(PLAIN.uninit());
            case LOGIN: return () -> u.login(PLAIN, LOGIN_TEXT, f.text);
            case VERSION: return () -> u.version(PLAIN, f.text);
            case CREATE_P2SP_TASK: return () -> u.createP2spTask(PLAIN, f.task, f.id);
            case START_TASK: return () -> User.call(PLAIN.start(), TASK_ID);
            case STOP_TASK: return () -> User.call(PLAIN.stop(), TASK_ID);
            case DELETE_TASK: return () -> User.call(PLAIN.delete(), TASK_ID, 1);
            case GET_TASK_STATE: return () -> u.getTaskState(PLAIN, TASK_ID, f.state);
            case GET_UNFINISHED_TASK: return () -> u.list(PLAIN.unfinished(), f.ids, f.count);
            case GET_FINISHED_TASK: return () -> u.list(PLAIN.finished(), f.ids, f.count);
            case GET_TASK_INFO_URL: return () -> u.getTaskInfo(PLAIN, TASK_ID, "url", f.text);
            case GET_TASK_INFO_TRAFFIC: return () -> u.getTaskInfo(PLAIN, TASK_ID, "traffic", f.text);
            case SET_CONCURRENT_TASK_COUNT: return () -> User.call(PLAIN.concurrent(), 5);
            case SET_DOWNLOAD_SPEED_LIMIT: return () -> User.call(PLAIN.download(), 1024);
            case SET_UPLOAD_SPEED_LIMIT: return () -> User.call(PLAIN.upload(), 256);
            case SET_UPLOAD_SWITCH: return () -> User.call(PLAIN.uploadSwitch(), 1);
            case SET_DYNAMIC_LINK_ACCELERATION: return () -> User.call(PLAIN.acceleration(), 1);
            default: throw new IllegalArgumentException(row.name());
        }
    }
}
