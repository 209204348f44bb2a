// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The simulated engine: one process-wide engine behind a mutex, driven by the trov_dl_* calls of every
// thread that is not in scripted mode. Engine codes, state codes and units are listed at the top of
// simulation.cpp.
#ifndef PELORN_STANDIN_SIMULATION_H
#define PELORN_STANDIN_SIMULATION_H

#include <cstdint>

#include "pelorn/trov_dl.h"

namespace pelorn_standin::sim {

int32_t init(const trov_dl_init_param* param);
int32_t uninit();
int32_t login(const char* text, char* buffer);
int32_t version(char* buffer, int32_t* length);

int32_t create_p2sp_task(const trov_dl_p2sp_task_param* param, int64_t* task_id);
int32_t start_task(int64_t task_id);
int32_t stop_task(int64_t task_id);
int32_t delete_task(int64_t task_id, int32_t flag);

int32_t get_task_state(int64_t task_id, trov_dl_task_state* state);
int32_t get_unfinished_tasks(int64_t* ids, int32_t* count);
int32_t get_finished_tasks(int64_t* ids, int32_t* count);
int32_t get_task_info(int64_t task_id, const char* key, void* area, uint32_t* length);

int32_t set_concurrent_task_count(int32_t count);
int32_t set_download_speed_limit(int32_t limit);
int32_t set_upload_speed_limit(int32_t limit);
int32_t set_upload_switch(int32_t value);
int32_t set_dynamic_link_acceleration(int32_t enabled);

// Code returned when a call ran out of memory (the only exception the simulation can meet).
int32_t out_of_memory_code();

// The simulation's clock (see trov_fake_sim_manual_clock and trov_fake_sim_advance_ms).
void set_manual_clock(bool manual);
void advance_clock_ms(uint64_t ms);

}  // namespace pelorn_standin::sim

#endif
