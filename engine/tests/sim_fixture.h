// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Fixture and helpers for tests of the simulated engine: a freshly initialised engine on a clock that
// moves only when the test says so.
#ifndef PELORN_ENGINE_TESTS_SIM_FIXTURE_H
#define PELORN_ENGINE_TESTS_SIM_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pelorn/trov_dl.h"
#include "pelorn_fake/test_face.h"

namespace pelorn_engine_tests {

constexpr int32_t kAlreadyInitialised = 1;
constexpr int32_t kNotInitialised = 2;
constexpr int32_t kInvalidArgument = 3;
constexpr int32_t kUnknownTask = 4;
constexpr int32_t kUnknownInfoKey = 5;
constexpr int32_t kOutOfRange = 6;
constexpr int32_t kBufferTooSmall = 7;

constexpr uint8_t kWaiting = 0;
constexpr uint8_t kRunning = 1;
constexpr uint8_t kStopped = 2;
constexpr uint8_t kFinished = 3;
constexpr uint8_t kFailed = 4;

constexpr int64_t kMiB = 1024 * 1024;
constexpr int64_t kBandwidth = 16 * kMiB;

inline int32_t init_engine(uint8_t save_tasks) {
    trov_dl_init_param param{"engine-tests", "1.0", "/tmp/engine-tests", save_tasks};
    return trov_dl_init(&param);
}

class SimulationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        trov_fake_end();
        trov_fake_sim_manual_clock(1);
        trov_dl_uninit();  // whatever an earlier test left
        ASSERT_EQ(init_engine(0), 0);
    }

    void TearDown() override {
        trov_dl_uninit();
        trov_fake_sim_manual_clock(0);
    }

    static int64_t create(const char* url, const char* save_name = "file.bin") {
        trov_dl_p2sp_task_param param{"/downloads", save_name, url};
        int64_t id = 0;
        EXPECT_EQ(trov_dl_create_p2sp_task(&param, &id), 0) << url;
        return id;
    }

    static trov_dl_task_state state(int64_t id) {
        trov_dl_task_state s{};
        EXPECT_EQ(trov_dl_get_task_state(id, &s), 0) << id;
        return s;
    }

    static std::vector<int64_t> list(int32_t (*fn)(int64_t*, int32_t*)) {
        int32_t count = 0;
        EXPECT_EQ(fn(nullptr, &count), 0);
        std::vector<int64_t> ids(static_cast<size_t>(count));
        EXPECT_EQ(fn(ids.data(), &count), 0);
        ids.resize(static_cast<size_t>(count));
        return ids;
    }
    static std::vector<int64_t> unfinished() { return list(trov_dl_get_unfinished_tasks); }
    static std::vector<int64_t> finished() { return list(trov_dl_get_finished_tasks); }

    static trov_dl_traffic_info traffic(int64_t id) {
        trov_dl_traffic_info t{};
        uint32_t length = sizeof t;
        EXPECT_EQ(trov_dl_get_task_info(id, "traffic", &t, &length), 0);
        return t;
    }
};

}  // namespace pelorn_engine_tests

#endif
