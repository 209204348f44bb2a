// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
/*
 * The download engine's C interface, as the bridge uses it.
 *
 * Every function returns a 32-bit result code: 0 is success, any other value is the engine's own
 * code. All memory belongs to the caller and lives for one call; the engine returns no pointers and
 * keeps none. Texts are UTF-8; texts passed in are NUL-terminated modified UTF-8 as the JVM hands
 * them out.
 *
 * This header is plain C and freestanding (no platform headers beyond <stdint.h>), so its record
 * layouts can be checked for every target with nothing but a compiler.
 */
#ifndef PELORN_TROV_DL_H
#define PELORN_TROV_DL_H

#include <stdint.h>

#if defined(_WIN32)
#define TROV_DL_CALL __cdecl
#else
#define TROV_DL_CALL
#endif

#if defined(TROV_DL_BUILDING_ENGINE)
#if defined(_WIN32)
#define TROV_DL_API __declspec(dllexport)
#else
#define TROV_DL_API __attribute__((visibility("default")))
#endif
#else
#define TROV_DL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Passed by address to trov_dl_init. 32 bytes on 64-bit targets, 16 on 32-bit Windows; the bytes
 * behind save_tasks are padding. */
typedef struct trov_dl_init_param {
    const char* app_id;      /* NUL-terminated, or null */
    const char* app_version; /* NUL-terminated, or null */
    const char* cfg_path;    /* NUL-terminated, or null */
    uint8_t save_tasks;      /* 0 or 1 */
} trov_dl_init_param;

/* Passed by address to trov_dl_create_p2sp_task. 24 bytes on 64-bit targets, 12 on 32-bit Windows. */
typedef struct trov_dl_p2sp_task_param {
    const char* save_path;
    const char* save_name;
    const char* url;
} trov_dl_p2sp_task_param;

/* Filled by trov_dl_get_task_state. 40 bytes with the same offsets on every target: the padding is
 * spelled out, so neither the 4-byte alignment of 64-bit integers on some 32-bit ABIs nor tail
 * padding rules can move anything. */
typedef struct trov_dl_task_state {
    int64_t speed;           /* 0 */
    int64_t total_size;      /* 8 */
    int64_t downloaded_size; /* 16 */
    uint8_t state_code;      /* 24 */
    uint8_t reserved0[3];    /* 25..27 */
    int32_t task_err_code;   /* 28 */
    int32_t task_token_err;  /* 32 */
    uint8_t reserved1[4];    /* 36..39 */
} trov_dl_task_state;

/* Filled by trov_dl_get_task_info for the key "traffic". 32 bytes, native byte order. */
typedef struct trov_dl_traffic_info {
    uint64_t origin_size; /* 0 */
    uint64_t p2p_size;    /* 8 */
    uint64_t p2s_size;    /* 16 */
    uint64_t dcdn_size;   /* 24 */
} trov_dl_traffic_info;

TROV_DL_API int32_t TROV_DL_CALL trov_dl_init(const trov_dl_init_param* param);
TROV_DL_API int32_t TROV_DL_CALL trov_dl_uninit(void);
/* text may be null; buffer is 4096 zeroed bytes, its size is not passed. */
TROV_DL_API int32_t TROV_DL_CALL trov_dl_login(const char* text, char* buffer);
/* buffer of *length bytes, zeroed; the engine leaves a NUL-terminated text there on success. */
TROV_DL_API int32_t TROV_DL_CALL trov_dl_version(char* buffer, int32_t* length);

TROV_DL_API int32_t TROV_DL_CALL trov_dl_create_p2sp_task(const trov_dl_p2sp_task_param* param,
                                                          int64_t* task_id);
TROV_DL_API int32_t TROV_DL_CALL trov_dl_start_task(int64_t task_id);
TROV_DL_API int32_t TROV_DL_CALL trov_dl_stop_task(int64_t task_id);
TROV_DL_API int32_t TROV_DL_CALL trov_dl_delete_task(int64_t task_id, int32_t flag);

TROV_DL_API int32_t TROV_DL_CALL trov_dl_get_task_state(int64_t task_id, trov_dl_task_state* state);
/* ids may be null; *count holds the capacity in ids on entry and the engine's count on return. */
TROV_DL_API int32_t TROV_DL_CALL trov_dl_get_unfinished_tasks(int64_t* ids, int32_t* count);
TROV_DL_API int32_t TROV_DL_CALL trov_dl_get_finished_tasks(int64_t* ids, int32_t* count);
/* area is a zeroed value buffer ("url", "save_path", "save_name") or a trov_dl_traffic_info
 * ("traffic"); *length holds its size on entry and, for the text keys, the value's length on return. */
TROV_DL_API int32_t TROV_DL_CALL trov_dl_get_task_info(int64_t task_id, const char* key, void* area,
                                                       uint32_t* length);

TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_concurrent_task_count(int32_t count);
TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_download_speed_limit(int32_t limit);
TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_upload_speed_limit(int32_t limit);
TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_upload_switch(int32_t value);
TROV_DL_API int32_t TROV_DL_CALL trov_dl_set_dynamic_link_acceleration(int32_t enabled);

#ifdef __cplusplus
}
#endif

/* The records cross into another library: their layout is fixed, whatever the target. */
#ifdef __cplusplus
#define TROV_DL_LAYOUT_CHECK(cond, what) static_assert(cond, what)
#else
#define TROV_DL_LAYOUT_CHECK(cond, what) _Static_assert(cond, what)
#endif
#define TROV_DL_OFFSET(type, field) __builtin_offsetof(type, field)

#define TROV_DL_PTR sizeof(void*)
TROV_DL_LAYOUT_CHECK(sizeof(void*) == 4 || sizeof(void*) == 8, "pointers of 4 or 8 bytes");
TROV_DL_LAYOUT_CHECK(TROV_DL_OFFSET(trov_dl_init_param, app_id) == 0, "init_param.app_id");
TROV_DL_LAYOUT_CHECK(TROV_DL_OFFSET(trov_dl_init_param, app_version) == TROV_DL_PTR,
                     "init_param.app_version");
TROV_DL_LAYOUT_CHECK(TROV_DL_OFFSET(trov_dl_init_param, cfg_path) == 2 * TROV_DL_PTR, "init_param.cfg_path");
TROV_DL_LAYOUT_CHECK(TROV_DL_OFFSET(trov_dl_init_param, save_tasks) == 3 * TROV_DL_PTR,
                     "init_param.save_tasks");
TROV_DL_LAYOUT_CHECK(sizeof(trov_dl_init_param) == 4 * TROV_DL_PTR, "init_param: 32 bytes, or 16 on 32-bit");

TROV_DL_LAYOUT_CHECK(TROV_DL_OFFSET(trov_dl_p2sp_task_param, save_path) == 0, "p2sp.save_path");
TROV_DL_LAYOUT_CHECK(TROV_DL_OFFSET(trov_dl_p2sp_task_param, save_name) == TROV_DL_PTR, "p2sp.save_name");
TROV_DL_LAYOUT_CHECK(TROV_DL_OFFSET(trov_dl_p2sp_task_param, url) == 2 * TROV_DL_PTR, "p2sp.url");
TROV_DL_LAYOUT_CHECK(sizeof(trov_dl_p2sp_task_param) == 3 * TROV_DL_PTR, "p2sp: 24 bytes, or 12 on 32-bit");

TROV_DL_LAYOUT_CHECK(TROV_DL_OFFSET(trov_dl_task_state, speed) == 0, "state.speed");
TROV_DL_LAYOUT_CHECK(TROV_DL_OFFSET(trov_dl_task_state, total_size) == 8, "state.total_size");
TROV_DL_LAYOUT_CHECK(TROV_DL_OFFSET(trov_dl_task_state, downloaded_size) == 16, "state.downloaded_size");
TROV_DL_LAYOUT_CHECK(TROV_DL_OFFSET(trov_dl_task_state, state_code) == 24, "state.state_code");
TROV_DL_LAYOUT_CHECK(TROV_DL_OFFSET(trov_dl_task_state, task_err_code) == 28, "state.task_err_code");
TROV_DL_LAYOUT_CHECK(TROV_DL_OFFSET(trov_dl_task_state, task_token_err) == 32, "state.task_token_err");
TROV_DL_LAYOUT_CHECK(sizeof(trov_dl_task_state) == 40, "state: 40 bytes on every target");

TROV_DL_LAYOUT_CHECK(TROV_DL_OFFSET(trov_dl_traffic_info, origin_size) == 0, "traffic.origin_size");
TROV_DL_LAYOUT_CHECK(TROV_DL_OFFSET(trov_dl_traffic_info, p2p_size) == 8, "traffic.p2p_size");
TROV_DL_LAYOUT_CHECK(TROV_DL_OFFSET(trov_dl_traffic_info, p2s_size) == 16, "traffic.p2s_size");
TROV_DL_LAYOUT_CHECK(TROV_DL_OFFSET(trov_dl_traffic_info, dcdn_size) == 24, "traffic.dcdn_size");
TROV_DL_LAYOUT_CHECK(sizeof(trov_dl_traffic_info) == 32, "traffic: 32 bytes");

#undef TROV_DL_PTR
#undef TROV_DL_OFFSET
#undef TROV_DL_LAYOUT_CHECK

#endif
