// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.TreeSet;

/**
 * The Java face the native library is bound to: the seventeen method names with their argument types,
 * and the field names and types of the objects it reads and writes. A rename or a changed type here
 * breaks the binding (UnsatisfiedLinkError) or the field lookup (NoSuchFieldError) at run time.
 */
final class ApiSignatures {
    private ApiSignatures() {}

    static final Map<String, Class<?>[]> METHODS = new LinkedHashMap<>();

    static {
        METHODS.put("init", new Class<?>[] {InitParam.class});
        METHODS.put("uninit", new Class<?>[] {});
        METHODS.put("login", new Class<?>[] {String.class, StringHolder.class});
        METHODS.put("version", new Class<?>[] {StringHolder.class});
        METHODS.put("createP2spTask", new Class<?>[] {P2spTaskParam.class, LongHolder.class});
        METHODS.put("startTask", new Class<?>[] {long.class});
        METHODS.put("stopTask", new Class<?>[] {long.class});
        METHODS.put("deleteTask", new Class<?>[] {long.class, boolean.class});
        METHODS.put("getTaskState", new Class<?>[] {long.class, TaskState.class});
        METHODS.put("getUnfinishedTask", new Class<?>[] {long[].class, IntHolder.class});
        METHODS.put("getFinishedTask", new Class<?>[] {long[].class, IntHolder.class});
        METHODS.put("getTaskInfo", new Class<?>[] {long.class, String.class, StringHolder.class});
        METHODS.put("setConcurrentTaskCount", new Class<?>[] {int.class});
        METHODS.put("setDownloadSpeedLimit", new Class<?>[] {int.class});
        METHODS.put("setUploadSpeedLimit", new Class<?>[] {int.class});
        METHODS.put("setUploadSwitch", new Class<?>[] {int.class});
        METHODS.put("setDynamicLinkAcceleration", new Class<?>[] {boolean.class});
    }

    /** Exactly the seventeen natives, public, returning int, static or instance as asked. */
    static void assertNativeMethods(Class<?> api, boolean expectStatic) {
        TreeSet<String> natives = new TreeSet<>();
        for (Method m : api.getDeclaredMethods()) {
            if (Modifier.isNative(m.getModifiers())) natives.add(m.getName());
        }
        assertEquals(new TreeSet<>(METHODS.keySet()), natives, "native methods of " + api.getName());
        for (Map.Entry<String, Class<?>[]> e : METHODS.entrySet()) {
            Method m = Arrays.stream(api.getDeclaredMethods())
                               .filter(x -> x.getName().equals(e.getKey()))
                               .findFirst()
                               .get();
            assertArrayEquals(e.getValue(), m.getParameterTypes(), e.getKey());
            assertEquals(int.class, m.getReturnType(), e.getKey());
            assertTrue(Modifier.isPublic(m.getModifiers()), e.getKey());
            assertEquals(expectStatic, Modifier.isStatic(m.getModifiers()), e.getKey());
        }
    }

    /** The fields of the parameter, state and holder classes: public, non-static, exact name and type. */
    static void assertDataClasses() {
        assertFields(InitParam.class, "appId", String.class, "appVersion", String.class, "cfgPath",
                     String.class, "saveTasks", int.class);
        assertFields(P2spTaskParam.class, "savePath", String.class, "saveName", String.class, "url",
                     String.class);
        assertFields(TaskState.class, "speed", long.class, "stateCode", int.class, "totalSize", long.class,
                     "downloadedSize", long.class, "taskErrCode", int.class, "taskTokenErr", int.class);
        assertFields(StringHolder.class, "value", String.class);
        assertFields(IntHolder.class, "value", int.class);
        assertFields(LongHolder.class, "value", long.class);
    }

    private static void assertFields(Class<?> cls, Object... nameTypePairs) {
        for (int i = 0; i < nameTypePairs.length; i += 2) {
            String name = (String) nameTypePairs[i];
            try {
                Field f = cls.getDeclaredField(name);
                assertEquals(nameTypePairs[i + 1], f.getType(), cls.getSimpleName() + "." + name);
                assertTrue(Modifier.isPublic(f.getModifiers()), cls.getSimpleName() + "." + name);
                assertFalse(Modifier.isStatic(f.getModifiers()), cls.getSimpleName() + "." + name);
            } catch (NoSuchFieldException ex) {
                throw new AssertionError(cls.getSimpleName() + " lacks " + name, ex);
            }
        }
    }
}
