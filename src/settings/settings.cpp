// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Engine settings: each setter forwards its one value to the engine and returns the engine's code.
#include "jni_pelorn/entry_points.h"
#include "pelorn/trov_dl.h"

JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(setConcurrentTaskCount)(JNIEnv*, jobject, jint count) {
    return trov_dl_set_concurrent_task_count(count);
}

JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(setDownloadSpeedLimit)(JNIEnv*, jobject, jint limit) {
    return trov_dl_set_download_speed_limit(limit);
}

JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(setUploadSpeedLimit)(JNIEnv*, jobject, jint limit) {
    return trov_dl_set_upload_speed_limit(limit);
}

JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(setUploadSwitch)(JNIEnv*, jobject, jint value) {
    return trov_dl_set_upload_switch(value);
}

// Only the byte 1 (JNI_TRUE) switches acceleration on; any other byte a native caller passes is off.
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(setDynamicLinkAcceleration)(JNIEnv*, jobject, jboolean enabled) {
    return trov_dl_set_dynamic_link_acceleration(enabled == JNI_TRUE ? 1 : 0);
}
