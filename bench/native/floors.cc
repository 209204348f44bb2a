// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Benchmark-only JNI methods (libjni_pelorn_bench.so), never shipped:
//
//   EmptyNative     the seventeen Java signatures, doing nothing: the price of a JNI call itself.
//   ContractFloor   the seventeen methods written as plainly as the contract allows: the JNI calls it
//                   prescribes, in its order, its zero-filled buffers and one call of the (no-op)
//                   engine, and nothing else; getTaskInfo builds its JSON object with nlohmann JSON
//                   and dumps it, as a user of that library would. What ours costs above this is ours.
//   Clock           the process's CPU time, and another process's (the surrogate's host), for the
//                   harness.
//
// Null tests are kept (the contract asks for them); failed lookups are not tested, as the benchmark
// passes objects that have every field.
#include <jni.h>
#include <string.h>
#include <time.h>

#include <nlohmann/json.hpp>
#include <string>

#include "pelorn/trov_dl.h"

#define EMPTY(name) Java_com_morvex_open_dlsdk_bench_EmptyNative_##name
#define FLOOR(name) Java_com_morvex_open_dlsdk_bench_ContractFloor_##name

namespace {

constexpr jint kInvalidArgument = 9112;
constexpr jint kUnsupportedInfoKey = 9505;
constexpr char kStringSig[] = "Ljava/lang/String;";

// The three String fields of InitParam or P2spTaskParam: references, then characters.
struct StringFields {
    jstring refs[3];
    const char* chars[3];
};

void read_string_fields(JNIEnv* env, jobject obj, jclass cls, const char* const (&names)[3],
                        StringFields& f) {
    for (int i = 0; i < 3; ++i) {
        f.refs[i] =
            static_cast<jstring>(env->GetObjectField(obj, env->GetFieldID(cls, names[i], kStringSig)));
    }
    for (int i = 0; i < 3; ++i) {
        f.chars[i] = f.refs[i] != nullptr ? env->GetStringUTFChars(f.refs[i], nullptr) : nullptr;
    }
}

void give_back_string_fields(JNIEnv* env, const StringFields& f, const char* const (&used)[3], jclass cls) {
    for (int i = 0; i < 3; ++i) {
        if (used[i] != nullptr) env->ReleaseStringUTFChars(f.refs[i], used[i]);
    }
    for (int i = 0; i < 3; ++i) env->DeleteLocalRef(f.refs[i]);
    env->DeleteLocalRef(cls);
}

void set_holder_string(JNIEnv* env, jobject holder, jstring value) {
    jclass cls = env->GetObjectClass(holder);
    env->SetObjectField(holder, env->GetFieldID(cls, "value", kStringSig), value);
}

jint list(JNIEnv* env, jlongArray ids, jobject holder, int32_t (*fn)(int64_t*, int32_t*)) {
    if (holder == nullptr) return kInvalidArgument;
    jlong* elements = ids != nullptr ? env->GetLongArrayElements(ids, nullptr) : nullptr;
    int32_t count = elements != nullptr ? env->GetArrayLength(ids) : 0;
    const jint rc = fn(reinterpret_cast<int64_t*>(elements), &count);
    jclass cls = env->GetObjectClass(holder);
    env->SetIntField(holder, env->GetFieldID(cls, "value", "I"), count);
    if (elements != nullptr) env->ReleaseLongArrayElements(ids, elements, 0);
    return rc;
}

}  // namespace

extern "C" {

// --- EmptyNative ------------------------------------------------------------------------------------

JNIEXPORT jint JNICALL EMPTY(init)(JNIEnv*, jclass, jobject) { return 0; }
JNIEXPORT jint JNICALL EMPTY(uninit)(JNIEnv*, jclass) { return 0; }
JNIEXPORT jint JNICALL EMPTY(login)(JNIEnv*, jclass, jstring, jobject) { return 0; }
JNIEXPORT jint JNICALL EMPTY(version)(JNIEnv*, jclass, jobject) { return 0; }
JNIEXPORT jint JNICALL EMPTY(createP2spTask)(JNIEnv*, jclass, jobject, jobject) { return 0; }
JNIEXPORT jint JNICALL EMPTY(startTask)(JNIEnv*, jclass, jlong) { return 0; }
JNIEXPORT jint JNICALL EMPTY(stopTask)(JNIEnv*, jclass, jlong) { return 0; }
JNIEXPORT jint JNICALL EMPTY(deleteTask)(JNIEnv*, jclass, jlong, jboolean) { return 0; }
JNIEXPORT jint JNICALL EMPTY(getTaskState)(JNIEnv*, jclass, jlong, jobject) { return 0; }
JNIEXPORT jint JNICALL EMPTY(getUnfinishedTask)(JNIEnv*, jclass, jlongArray, jobject) { return 0; }
JNIEXPORT jint JNICALL EMPTY(getFinishedTask)(JNIEnv*, jclass, jlongArray, jobject) { return 0; }
JNIEXPORT jint JNICALL EMPTY(getTaskInfo)(JNIEnv*, jclass, jlong, jstring, jobject) { return 0; }
JNIEXPORT jint JNICALL EMPTY(setConcurrentTaskCount)(JNIEnv*, jclass, jint) { return 0; }
JNIEXPORT jint JNICALL EMPTY(setDownloadSpeedLimit)(JNIEnv*, jclass, jint) { return 0; }
JNIEXPORT jint JNICALL EMPTY(setUploadSpeedLimit)(JNIEnv*, jclass, jint) { return 0; }
JNIEXPORT jint JNICALL EMPTY(setUploadSwitch)(JNIEnv*, jclass, jint) { return 0; }
JNIEXPORT jint JNICALL EMPTY(setDynamicLinkAcceleration)(JNIEnv*, jclass, jboolean) { return 0; }

// --- ContractFloor ----------------------------------------------------------------------------------

JNIEXPORT jint JNICALL FLOOR(init)(JNIEnv* env, jclass, jobject param) {
    static constexpr const char* kNames[3] = {"appId", "appVersion", "cfgPath"};
    if (param == nullptr) return kInvalidArgument;
    jclass cls = env->GetObjectClass(param);
    StringFields f;
    read_string_fields(env, param, cls, kNames, f);
    const jint save_tasks = env->GetIntField(param, env->GetFieldID(cls, "saveTasks", "I"));
    trov_dl_init_param record;
    record.app_id = f.chars[0];
    record.app_version = f.chars[1];
    record.cfg_path = f.chars[2];
    record.save_tasks = save_tasks != 0 ? 1 : 0;
    const jint rc = trov_dl_init(&record);
    const char* const used[3] = {record.app_id, record.app_version, record.cfg_path};
    give_back_string_fields(env, f, used, cls);
    return rc;
}

JNIEXPORT jint JNICALL FLOOR(uninit)(JNIEnv*, jclass) { return trov_dl_uninit(); }

JNIEXPORT jint JNICALL FLOOR(login)(JNIEnv* env, jclass, jstring text, jobject holder) {
    if (holder == nullptr) return kInvalidArgument;
    const char* chars = text != nullptr ? env->GetStringUTFChars(text, nullptr) : nullptr;
    char buffer[4096];
    memset(buffer, 0, sizeof buffer);
    const jint rc = trov_dl_login(chars, buffer);
    if (rc == 0) set_holder_string(env, holder, env->NewStringUTF(buffer));
    if (chars != nullptr) env->ReleaseStringUTFChars(text, chars);
    return rc;
}

JNIEXPORT jint JNICALL FLOOR(version)(JNIEnv* env, jclass, jobject holder) {
    if (holder == nullptr) return kInvalidArgument;
    char buffer[128];
    memset(buffer, 0, sizeof buffer);
    int32_t length = sizeof buffer;
    const jint rc = trov_dl_version(buffer, &length);
    if (rc != 0) return rc;
    set_holder_string(env, holder, env->NewStringUTF(buffer));
    return 0;
}

JNIEXPORT jint JNICALL FLOOR(createP2spTask)(JNIEnv* env, jclass, jobject param, jobject holder) {
    static constexpr const char* kNames[3] = {"savePath", "saveName", "url"};
    if (param == nullptr || holder == nullptr) return kInvalidArgument;
    jclass cls = env->GetObjectClass(param);
    StringFields f;
    read_string_fields(env, param, cls, kNames, f);
    trov_dl_p2sp_task_param record;
    record.save_path = f.chars[0];
    record.save_name = f.chars[1];
    record.url = f.chars[2];
    int64_t task_id = 0;
    const jint rc = trov_dl_create_p2sp_task(&record, &task_id);
    jclass holder_cls = env->GetObjectClass(holder);
    env->SetLongField(holder, env->GetFieldID(holder_cls, "value", "J"), task_id);
    const char* const used[3] = {record.save_path, record.save_name, record.url};
    give_back_string_fields(env, f, used, cls);
    return rc;
}

JNIEXPORT jint JNICALL FLOOR(startTask)(JNIEnv*, jclass, jlong id) { return trov_dl_start_task(id); }
JNIEXPORT jint JNICALL FLOOR(stopTask)(JNIEnv*, jclass, jlong id) { return trov_dl_stop_task(id); }
JNIEXPORT jint JNICALL FLOOR(deleteTask)(JNIEnv*, jclass, jlong id, jboolean flag) {
    return trov_dl_delete_task(id, flag);
}

JNIEXPORT jint JNICALL FLOOR(getTaskState)(JNIEnv* env, jclass, jlong id, jobject state) {
    if (state == nullptr) return kInvalidArgument;
    jclass cls = env->GetObjectClass(state);
    trov_dl_task_state s;
    memset(&s, 0, sizeof s);
    const jint rc = trov_dl_get_task_state(id, &s);
    if (rc == 0) {
        env->SetLongField(state, env->GetFieldID(cls, "speed", "J"), s.speed);
        env->SetIntField(state, env->GetFieldID(cls, "stateCode", "I"), s.state_code);
        env->SetLongField(state, env->GetFieldID(cls, "totalSize", "J"), s.total_size);
        env->SetLongField(state, env->GetFieldID(cls, "downloadedSize", "J"), s.downloaded_size);
        env->SetIntField(state, env->GetFieldID(cls, "taskErrCode", "I"), s.task_err_code);
        env->SetIntField(state, env->GetFieldID(cls, "taskTokenErr", "I"), s.task_token_err);
    }
    env->DeleteLocalRef(cls);
    return rc;
}

JNIEXPORT jint JNICALL FLOOR(getUnfinishedTask)(JNIEnv* env, jclass, jlongArray ids, jobject holder) {
    return list(env, ids, holder, trov_dl_get_unfinished_tasks);
}
JNIEXPORT jint JNICALL FLOOR(getFinishedTask)(JNIEnv* env, jclass, jlongArray ids, jobject holder) {
    return list(env, ids, holder, trov_dl_get_finished_tasks);
}

JNIEXPORT jint JNICALL FLOOR(getTaskInfo)(JNIEnv* env, jclass, jlong id, jstring key, jobject holder) {
    if (key == nullptr || holder == nullptr) return kInvalidArgument;
    const char* chars = env->GetStringUTFChars(key, nullptr);
    if (chars == nullptr) return kInvalidArgument;
    jint rc;
    if (strcmp(chars, "url") == 0 || strcmp(chars, "save_path") == 0 || strcmp(chars, "save_name") == 0) {
        char value[4096];
        memset(value, 0, sizeof value);
        uint32_t length = sizeof value;
        rc = trov_dl_get_task_info(id, chars, value, &length);
        if (rc == 0) {
            nlohmann::json object;
            object[chars] = std::string(value, length < sizeof value ? length : sizeof value);
            const std::string text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            set_holder_string(env, holder, env->NewStringUTF(text.c_str()));
        }
    } else if (strcmp(chars, "traffic") == 0) {
        trov_dl_traffic_info traffic;
        memset(&traffic, 0, sizeof traffic);
        uint32_t length = sizeof traffic;
        rc = trov_dl_get_task_info(id, chars, &traffic, &length);
        nlohmann::json object;
        object["origin_size"] = traffic.origin_size;
        object["p2p_size"] = traffic.p2p_size;
        object["p2s_size"] = traffic.p2s_size;
        object["dcdn_size"] = traffic.dcdn_size;
        const std::string text = object.dump();
        set_holder_string(env, holder, env->NewStringUTF(text.c_str()));
    } else {
        rc = kUnsupportedInfoKey;
    }
    env->ReleaseStringUTFChars(key, chars);
    return rc;
}

JNIEXPORT jint JNICALL FLOOR(setConcurrentTaskCount)(JNIEnv*, jclass, jint v) {
    return trov_dl_set_concurrent_task_count(v);
}
JNIEXPORT jint JNICALL FLOOR(setDownloadSpeedLimit)(JNIEnv*, jclass, jint v) {
    return trov_dl_set_download_speed_limit(v);
}
JNIEXPORT jint JNICALL FLOOR(setUploadSpeedLimit)(JNIEnv*, jclass, jint v) {
    return trov_dl_set_upload_speed_limit(v);
}
JNIEXPORT jint JNICALL FLOOR(setUploadSwitch)(JNIEnv*, jclass, jint v) {
    return trov_dl_set_upload_switch(v);
}
JNIEXPORT jint JNICALL FLOOR(setDynamicLinkAcceleration)(JNIEnv*, jclass, jboolean on) {
    return trov_dl_set_dynamic_link_acceleration(on == JNI_TRUE ? 1 : 0);
}

// --- Clock ------------------------------------------------------------------------------------------

JNIEXPORT jlong JNICALL Java_com_morvex_open_dlsdk_bench_Clock_processCpuNanos(JNIEnv*, jclass) {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<jlong>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// All threads of process PID, through its CPU-time clock; -1 where it cannot be read (gone).
JNIEXPORT jlong JNICALL Java_com_morvex_open_dlsdk_bench_Clock_processCpuNanosOf(JNIEnv*, jclass, jlong pid) {
    clockid_t clock;
    timespec ts;
    if (clock_getcpuclockid(static_cast<pid_t>(pid), &clock) != 0 || clock_gettime(clock, &ts) != 0)
        return -1;
    return static_cast<jlong>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // extern "C"
