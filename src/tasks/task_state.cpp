// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Task state and task lists: getTaskState, getUnfinishedTask, getFinishedTask.
#include "frame/fields.h"
#include "frame/scoped_refs.h"
#include "jni_pelorn/entry_points.h"
#include "jni_pelorn/java_names.h"
#include "jni_pelorn/result_codes.h"
#include "pelorn/trov_dl.h"

namespace {

using namespace jni_pelorn::frame;
namespace names = jni_pelorn::names;

// Copies the record into the six fields of a TaskState, in field order; stops at a field that
// cannot be found.
bool write_task_state(JNIEnv* env, jobject obj, jclass cls, const trov_dl_task_state& s) noexcept {
    return write_field<jlong>(env, obj, cls, names::kSpeed, s.speed) &&
           write_field<jint>(env, obj, cls, names::kStateCode, s.state_code) &&
           write_field<jlong>(env, obj, cls, names::kTotalSize, s.total_size) &&
           write_field<jlong>(env, obj, cls, names::kDownloadedSize, s.downloaded_size) &&
           write_field<jint>(env, obj, cls, names::kTaskErrCode, s.task_err_code) &&
           write_field<jint>(env, obj, cls, names::kTaskTokenErr, s.task_token_err);
}

using ListFunction = int32_t(TROV_DL_CALL*)(int64_t*, int32_t*);

// Both task lists: the engine writes ids straight into the array's elements; the count it leaves
// goes to the holder whatever its result, before the elements are given back.
jint get_task_list(JNIEnv* env, jlongArray ids, jobject intHolder, ListFunction list) noexcept {
    if (intHolder == nullptr) return DL_ERR_INVALID_ARGUMENT;

    const ScopedLongArrayElements elements(env, ids);
    if (elements.failed()) return DL_ERR_INVALID_ARGUMENT;

    int32_t count = elements.size();
    const jint rc = list(reinterpret_cast<int64_t*>(elements.get()), &count);
    if (!write_holder<jint>(env, intHolder, count)) return DL_ERR_INVALID_ARGUMENT;
    return rc;
}

}  // namespace

JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(getTaskState)(JNIEnv* env, jobject, jlong taskId, jobject taskState) {
    if (taskState == nullptr) return DL_ERR_INVALID_ARGUMENT;

    const ScopedObjectClass cls(env, taskState);
    if (cls.get() == nullptr) return DL_ERR_INVALID_ARGUMENT;

    trov_dl_task_state state{};
    const jint rc = trov_dl_get_task_state(taskId, &state);
    if (rc == 0 && !write_task_state(env, taskState, cls.get(), state)) return DL_ERR_INVALID_ARGUMENT;
    return rc;
}

JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(getUnfinishedTask)(JNIEnv* env, jobject, jlongArray ids,
                                                           jobject intHolder) {
    return get_task_list(env, ids, intHolder, trov_dl_get_unfinished_tasks);
}

JNIEXPORT jint JNICALL JNI_PELORN_ENTRY(getFinishedTask)(JNIEnv* env, jobject, jlongArray ids,
                                                         jobject intHolder) {
    return get_task_list(env, ids, intHolder, trov_dl_get_finished_tasks);
}
