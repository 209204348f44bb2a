// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Task creation and control: createP2spTask, startTask, stopTask, deleteTask.
#include "frame/fields.h"
#include "frame/scoped_refs.h"
#include "frame/string_fields.h"
#include "jni_pelorn/entry_points.h"
#include "jni_pelorn/java_names.h"
#include "jni_pelorn/result_codes.h"
#include "pelorn/trov_dl.h"

namespace {

using namespace jni_pelorn::frame;
namespace names = jni_pelorn::names;

constexpr const char* kTaskStrings[] = {names::kSavePath, names::kSaveName, names::kUrl};

}  // namespace

JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(createP2spTask)(JNIEnv* env, jobject, jobject taskParam,
                                                        jobject longHolder) {
    if (taskParam == nullptr || longHolder == nullptr) return DL_ERR_INVALID_ARGUMENT;

    const ScopedObjectClass cls(env, taskParam);
    if (cls.get() == nullptr) return DL_ERR_INVALID_ARGUMENT;
    const ScopedStringFields<3> strings(env, taskParam, cls.get(), kTaskStrings);
    if (!strings.ok()) return DL_ERR_INVALID_ARGUMENT;

    trov_dl_p2sp_task_param param{};
    param.save_path = strings.c_str(0);
    param.save_name = strings.c_str(1);
    param.url = strings.c_str(2);
    int64_t task_id = 0;
    const jint rc = trov_dl_create_p2sp_task(&param, &task_id);

    // The id goes to Java whatever the result: 0 when the engine wrote none.
    if (!write_holder<jlong>(env, longHolder, task_id)) return DL_ERR_INVALID_ARGUMENT;
    return rc;
}

JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(startTask)(JNIEnv*, jobject, jlong taskId) {
    return trov_dl_start_task(taskId);
}

JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(stopTask)(JNIEnv*, jobject, jlong taskId) {
    return trov_dl_stop_task(taskId);
}

// The flag's byte goes to the engine zero-extended, as it is.
JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(deleteTask)(JNIEnv*, jobject, jlong taskId, jboolean flag) {
    return trov_dl_delete_task(taskId, flag);
}
