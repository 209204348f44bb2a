// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The seventeen native methods of com.morvex.open.dlsdk.TrovDownloadAPI. The receiver (class or
// object) is never used, so the Java class may declare them static or not.
#ifndef JNI_PELORN_ENTRY_POINTS_H
#define JNI_PELORN_ENTRY_POINTS_H

#include <jni.h>

#define JNI_PELORN_ENTRY(name) Java_com_morvex_open_dlsdk_TrovDownloadAPI_##name

#ifdef __cplusplus
extern "C" {
#endif

// Engine lifecycle
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(init)(JNIEnv* env, jobject self, jobject initParam);
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(uninit)(JNIEnv* env, jobject self);
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(login)(JNIEnv* env, jobject self, jstring text, jobject stringHolder);
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(version)(JNIEnv* env, jobject self, jobject stringHolder);

// Task creation and control
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(createP2spTask)(JNIEnv* env, jobject self, jobject taskParam,
                                                        jobject longHolder);
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(startTask)(JNIEnv* env, jobject self, jlong taskId);
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(stopTask)(JNIEnv* env, jobject self, jlong taskId);
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(deleteTask)(JNIEnv* env, jobject self, jlong taskId, jboolean flag);

// Task state and lists
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(getTaskState)(JNIEnv* env, jobject self, jlong taskId,
                                                      jobject taskState);
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(getUnfinishedTask)(JNIEnv* env, jobject self, jlongArray ids,
                                                           jobject intHolder);
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(getFinishedTask)(JNIEnv* env, jobject self, jlongArray ids,
                                                         jobject intHolder);

// Task info
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(getTaskInfo)(JNIEnv* env, jobject self, jlong taskId, jstring key,
                                                     jobject stringHolder);

// Engine settings
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(setConcurrentTaskCount)(JNIEnv* env, jobject self, jint count);
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(setDownloadSpeedLimit)(JNIEnv* env, jobject self, jint limit);
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(setUploadSpeedLimit)(JNIEnv* env, jobject self, jint limit);
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(setUploadSwitch)(JNIEnv* env, jobject self, jint value);
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(setDynamicLinkAcceleration)(JNIEnv* env, jobject self,
                                                                    jboolean enabled);

#ifdef __cplusplus
}
#endif

#endif
