// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
/*
 * The stand-in engine's test face: extra exported functions that the bridge never uses. Tests use
 * them to script what the engine answers and to read back exactly what each call received.
 *
 * Scripts and records belong to the calling thread. A thread that has called trov_fake_begin() is in
 * scripted mode: every trov_dl_* call it makes is recorded, answers with the scripted result (0 when
 * none was scripted) and writes only the scripted outputs (nothing when none were scripted). Every
 * other thread, and a thread after trov_fake_end(), drives the simulated engine, which is shared by the
 * whole process and safe to call from many threads at once.
 */
#ifndef PELORN_FAKE_TEST_FACE_H
#define PELORN_FAKE_TEST_FACE_H

#include <stddef.h>
#include <stdint.h>

#include "pelorn/trov_dl.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum trov_fake_fn {
    TROV_FAKE_INIT = 0,
    TROV_FAKE_UNINIT,
    TROV_FAKE_LOGIN,
    TROV_FAKE_VERSION,
    TROV_FAKE_CREATE_P2SP_TASK,
    TROV_FAKE_START_TASK,
    TROV_FAKE_STOP_TASK,
    TROV_FAKE_DELETE_TASK,
    TROV_FAKE_GET_TASK_STATE,
    TROV_FAKE_GET_UNFINISHED_TASKS,
    TROV_FAKE_GET_FINISHED_TASKS,
    TROV_FAKE_GET_TASK_INFO,
    TROV_FAKE_SET_CONCURRENT_TASK_COUNT,
    TROV_FAKE_SET_DOWNLOAD_SPEED_LIMIT,
    TROV_FAKE_SET_UPLOAD_SPEED_LIMIT,
    TROV_FAKE_SET_UPLOAD_SWITCH,
    TROV_FAKE_SET_DYNAMIC_LINK_ACCELERATION,
    TROV_FAKE_FN_COUNT
} trov_fake_fn;

/* Scripted mode for the calling thread, with an empty script and no records. Calling it again
 * starts afresh. */
TROV_DL_API void trov_fake_begin(void);
/* Back to the simulated engine for the calling thread; its script and records are dropped. */
TROV_DL_API void trov_fake_end(void);

/* --- Script (calling thread, scripted mode). Each setting holds for every later call of the
 *     function until trov_fake_begin() clears it. --- */

/* The result code the function returns. */
TROV_DL_API void trov_fake_set_result(trov_fake_fn fn, int32_t result);
/* Bytes the function copies, as they are (no terminator added), to the start of its output buffer:
 * the login buffer, the version buffer, or the get_task_info value buffer (text keys only). At most
 * 8192 bytes are kept; the engine copies no more than the buffer size it was given (4096 for login). */
TROV_DL_API void trov_fake_set_output_bytes(trov_fake_fn fn, const void* bytes, size_t n);
/* The value the function leaves in its in/out length or count: *length of get_task_info and version,
 * *count of the two list functions. Without it, the length or count is left as it came in. */
TROV_DL_API void trov_fake_set_output_length(trov_fake_fn fn, int64_t value);
/* The id create_p2sp_task writes through its second argument. Without it, nothing is written. */
TROV_DL_API void trov_fake_set_output_task_id(int64_t task_id);
/* The record get_task_state copies into its argument. Without it, nothing is written. */
TROV_DL_API void trov_fake_set_output_state(const trov_dl_task_state* state);
/* The record get_task_info copies into its area for the key "traffic". Without it, nothing is written. */
TROV_DL_API void trov_fake_set_output_traffic(const trov_dl_traffic_info* traffic);
/* The ids a list function writes into its buffer (never more than the count on entry, never when the
 * buffer is null). */
TROV_DL_API void trov_fake_set_output_ids(trov_fake_fn fn, const int64_t* ids, size_t n);

/* --- Records (calling thread, scripted mode): what the last call of each function received. --- */

/* How many times the function was called since trov_fake_begin(). */
TROV_DL_API int32_t trov_fake_call_count(trov_fake_fn fn);
/* String argument idx of the last call: init 0..2 (app_id, app_version, cfg_path), login 0 (text),
 * create_p2sp_task 0..2 (save_path, save_name, url), get_task_info 0 (key). Returns -1 when the engine
 * received a null pointer, else the string's length in bytes up to its NUL; copies at most cap bytes
 * of it into out (out may be null when cap is 0). Returns -2 when there is no such call or argument. */
TROV_DL_API int64_t trov_fake_last_string(trov_fake_fn fn, int idx, char* out, size_t cap);
/* The task id of the last call (start, stop, delete, get_task_state, get_task_info). */
TROV_DL_API int64_t trov_fake_last_task_id(trov_fake_fn fn);
/* The integer argument of the last call: the value of the five setters, the flag of delete_task,
 * save_tasks of init, the count on entry of the list functions, the length on entry of version and
 * get_task_info. */
TROV_DL_API int64_t trov_fake_last_int(trov_fake_fn fn);
/* 1 when the last call's buffer or record pointer was null (list buffer, login text aside), else 0. */
TROV_DL_API int32_t trov_fake_last_buffer_null(trov_fake_fn fn);
/* 1 when every byte of the last call's output area was zero on entry: the login buffer (4096 bytes),
 * the version buffer and the get_task_info area (the length on entry, in bytes), the task state
 * record (40 bytes), the create_p2sp_task id variable (8 bytes); else 0. */
TROV_DL_API int32_t trov_fake_last_area_zeroed(trov_fake_fn fn);

/* --- Clock of the simulated engine (whole process, any mode). The simulation's downloads advance
 *     with this clock. --- */

/* 1: the clock stands still except for trov_fake_sim_advance_ms(); 0 (the default): it follows the
 * system's steady clock, plus everything advanced so far. Switching keeps the current reading, so the
 * clock never goes back. */
TROV_DL_API void trov_fake_sim_manual_clock(int32_t manual);
/* Moves the clock forward by ms milliseconds, in either setting. */
TROV_DL_API void trov_fake_sim_advance_ms(uint64_t ms);

#ifdef __cplusplus
}
#endif

#endif
