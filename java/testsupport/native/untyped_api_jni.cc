// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Calls the bridge's entry points with objects of any class, for the JVM tests only. Java's own
// declarations of TrovDownloadAPI name the API's classes, so a holder or parameter of another class
// (or one that lacks a field) can reach an entry point only from native code, the way any JVM
// binding could hand it over. The receiver is this class; the bridge never uses it.
#include <jni.h>

#include "jni_pelorn/entry_points.h"

#define UNTYPED_API_ENTRY(name) Java_com_morvex_open_dlsdk_testing_UntypedApi_##name

extern "C" {

JNIEXPORT jint JNICALL UNTYPED_API_ENTRY(init)(JNIEnv* env, jclass cls, jobject param) {
    return JNI_PELORN_ENTRY(init)(env, cls, param);
}

JNIEXPORT jint JNICALL UNTYPED_API_ENTRY(login)(JNIEnv* env, jclass cls, jstring text, jobject holder) {
    return JNI_PELORN_ENTRY(login)(env, cls, text, holder);
}

JNIEXPORT jint JNICALL UNTYPED_API_ENTRY(version)(JNIEnv* env, jclass cls, jobject holder) {
    return JNI_PELORN_ENTRY(version)(env, cls, holder);
}

JNIEXPORT jint JNICALL UNTYPED_API_ENTRY(createP2spTask)(JNIEnv* env, jclass cls, jobject param,
                                                         jobject holder) {
    return JNI_PELORN_ENTRY(createP2spTask)(env, cls, param, holder);
}

JNIEXPORT jint JNICALL UNTYPED_API_ENTRY(getTaskState)(JNIEnv* env, jclass cls, jlong taskId, jobject state) {
    return JNI_PELORN_ENTRY(getTaskState)(env, cls, taskId, state);
}

JNIEXPORT jint JNICALL UNTYPED_API_ENTRY(getUnfinishedTask)(JNIEnv* env, jclass cls, jlongArray ids,
                                                            jobject holder) {
    return JNI_PELORN_ENTRY(getUnfinishedTask)(env, cls, ids, holder);
}

JNIEXPORT jint JNICALL UNTYPED_API_ENTRY(getFinishedTask)(JNIEnv* env, jclass cls, jlongArray ids,
                                                          jobject holder) {
    return JNI_PELORN_ENTRY(getFinishedTask)(env, cls, ids, holder);
}

JNIEXPORT jint JNICALL UNTYPED_API_ENTRY(getTaskInfo)(JNIEnv* env, jclass cls, jlong taskId, jstring key,
                                                      jobject holder) {
    return JNI_PELORN_ENTRY(getTaskInfo)(env, cls, taskId, key, holder);
}

}  // extern "C"
