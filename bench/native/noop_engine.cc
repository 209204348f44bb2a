// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The benchmark's engine: libpelorn.so with the seventeen trov_dl_* functions doing next to nothing.
// Each returns 0 and writes a short fixed answer where the caller expects one, so that every
// contender does its whole job (holders written, texts made) and nothing else costs time.
#include <string.h>

#include "noop_values.h"
#include "pelorn/trov_dl.h"

namespace {

using namespace jni_pelorn_bench;

template <size_t N>
void put_text(char* buffer, const char (&text)[N]) noexcept {
    memcpy(buffer, text, N);  // with its NUL
}

// Two tasks in each list; ids only where there is room.
int32_t list(int64_t* ids, int32_t* count) noexcept {
    if (ids != nullptr && *count >= 2) {
        ids[0] = kTaskId;
        ids[1] = kTaskId + 1;
    }
    *count = 2;
    return 0;
}

}  // namespace

extern "C" {

TROV_DL_API int32_t TROV_DL_CALL trov_dl_init(const trov_dl_init_param*) { return 0; }
TROV_DL_API int32_t TROV_DL_CALL trov_dl_uninit(void) { return 0; }

TROV_DL_API int32_t TROV_DL_CALL trov_dl_login(const char*, char* buffer) {
    put_text(buffer, kLoginAnswer);
    return 0;
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_version(char* buffer, int32_t* length) {
    put_text(buffer, kVersionText);
    *length = sizeof kVersionText - 1;
    return 0;
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_create_p2sp_task(const trov_dl_p2sp_task_param*, int64_t* task_id) {
    *task_id = kTaskId;
    return 0;
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_start_task(int64_t) { return 0; }
TROV_DL_API int32_t TROV_DL_CALL trov_dl_stop_task(int64_t) { return 0; }
TROV_DL_API int32_t TROV_DL_CALL trov_dl_delete_task(int64_t, int32_t) { return 0; }

TROV_DL_API int32_t TROV_DL_CALL trov_dl_get_task_state(int64_t, trov_dl_task_state* state) {
    state->speed = 1 << 20;
    state->total_size = 64 << 20;
    state->downloaded_size = 32 << 20;
    state->state_code = 1;
    return 0;
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_get_unfinished_tasks(int64_t* ids, int32_t* count) {
    return list(ids, count);
}
TROV_DL_API int32_t TROV_DL_CALL trov_dl_get_finished_tasks(int64_t* ids, int32_t* count) {
    return list(ids, count);
}

// Only the four keys reach an engine through a bridge; "traffic" is the one starting with 't'.
TROV_DL_API int32_t TROV_DL_CALL trov_dl_get_task_info(int64_t, const char* key, void* area,
                                                       uint32_t* length) {
    if (key[0] == 't') {
        auto* traffic = static_cast<trov_dl_traffic_info*>(area);
        traffic->origin_size = kTraffic[0];
        traffic->p2p_size = kTraffic[1];
        traffic->p2s_size = kTraffic[2];
        traffic->dcdn_size = kTraffic[3];
    } else {
        memcpy(area, kInfoValue, sizeof kInfoValue - 1);
        *length = sizeof kInfoValue - 1;
    }
    return 0;
}

TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_concurrent_task_count(int32_t) { return 0; }
TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_download_speed_limit(int32_t) { return 0; }
TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_upload_speed_limit(int32_t) { return 0; }
TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_upload_switch(int32_t) { return 0; }
TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_dynamic_link_acceleration(int32_t) { return 0; }

}  // extern "C"
