// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// An engine for the chain's concurrency tests: trov_dl_start_task(id) does not return until another
// thread calls trov_dl_stop_task(id); every other function returns 0 at once.
#include <condition_variable>
#include <mutex>
#include <set>

#include "pelorn/trov_dl.h"

namespace {
// Guards g_released; starting and stopping threads both hold it when they touch the set.
std::mutex g_mutex;
std::condition_variable g_changed;
// Ids are added and stay for the life of the process. A stop that arrives before its start is thus
// remembered, and a later start of that id returns at once.
std::set<int64_t> g_released;
}  // namespace

extern "C" {
TROV_DL_API int32_t trov_dl_init(const trov_dl_init_param*) { return 0; }
TROV_DL_API int32_t trov_dl_uninit(void) { return 0; }
TROV_DL_API int32_t trov_dl_login(const char*, char*) { return 0; }
TROV_DL_API int32_t trov_dl_version(char*, int32_t*) { return 0; }
TROV_DL_API int32_t trov_dl_create_p2sp_task(const trov_dl_p2sp_task_param*, int64_t*) { return 0; }
// Waits on the set and not on the signal itself, so an early stop is not lost and a spurious
// wakeup only leads to another check. The wait gives up the mutex, which lets a stop get in.
TROV_DL_API int32_t trov_dl_start_task(int64_t task_id) {
    std::unique_lock<std::mutex> lock(g_mutex);
    g_changed.wait(lock, [&] { return g_released.count(task_id) != 0; });
    return 0;
}
TROV_DL_API int32_t trov_dl_stop_task(int64_t task_id) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_released.insert(task_id);
    // All waiters share one condition variable but wait for different ids. Waking just one could
    // pick a thread whose id was not released and leave the right one asleep.
    g_changed.notify_all();
    return 0;
}
TROV_DL_API int32_t trov_dl_delete_task(int64_t, int32_t) { return 0; }
TROV_DL_API int32_t trov_dl_get_task_state(int64_t, trov_dl_task_state*) { return 0; }
TROV_DL_API int32_t trov_dl_get_unfinished_tasks(int64_t*, int32_t*) { return 0; }
TROV_DL_API int32_t trov_dl_get_finished_tasks(int64_t*, int32_t*) { return 0; }
TROV_DL_API int32_t trov_dl_get_task_info(int64_t, const char*, void*, uint32_t*) { return 0; }
TROV_DL_API int32_t trov_dl_set_concurrent_task_count(int32_t) { return 0; }
TROV_DL_API int32_t trov_dl_set_download_speed_limit(int32_t) { return 0; }
TROV_DL_API int32_t trov_dl_set_upload_speed_limit(int32_t) { return 0; }
TROV_DL_API int32_t trov_dl_set_upload_switch(int32_t) { return 0; }
TROV_DL_API int32_t trov_dl_set_dynamic_link_acceleration(int32_t) { return 0; }
}
