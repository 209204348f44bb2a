// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Many threads at once: scripted threads keep to their own scripts, and the simulated engine stays
// consistent under concurrent calls.
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim_fixture.h"

namespace pelorn_engine_tests {
namespace {

constexpr int kThreads = 6;
constexpr int kRounds = 200;

// Runs body(i) on kThreads threads at once and waits for them.
template <typename Body>
void run_threads(Body body) {
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back(body, i);
    for (auto& t : threads) t.join();
}

TEST(ThreadsTest, EachScriptedThreadKeepsItsOwnScriptAndRecords) {
    std::atomic<int> faults{0};
    run_threads([&](int i) {
        trov_fake_begin();
        trov_fake_set_result(TROV_FAKE_START_TASK, 100 + i);
        trov_fake_set_output_task_id(1000 * i);
        const std::string name = "name-" + std::to_string(i);
        trov_fake_set_output_bytes(TROV_FAKE_LOGIN, name.data(), name.size());
        for (int round = 0; round < kRounds; ++round) {
            const trov_dl_p2sp_task_param p{"/d", name.c_str(), "http://h/f"};
            int64_t id = 0;
            std::vector<char> buffer(4096);
            if (trov_dl_create_p2sp_task(&p, &id) != 0 || id != 1000 * i) ++faults;
            if (trov_dl_start_task(id + round) != 100 + i) ++faults;
            if (trov_dl_login(nullptr, buffer.data()) != 0 || std::string(buffer.data()) != name) ++faults;
            if (trov_fake_last_task_id(TROV_FAKE_START_TASK) != id + round) ++faults;
            char got[16] = {};
            if (trov_fake_last_string(TROV_FAKE_CREATE_P2SP_TASK, 1, got, sizeof got - 1) !=
                    static_cast<int64_t>(name.size()) ||
                name != got) {
                ++faults;
            }
        }
        if (trov_fake_call_count(TROV_FAKE_START_TASK) != kRounds) ++faults;
        trov_fake_end();
    });
    EXPECT_EQ(faults.load(), 0);
}

TEST_F(SimulationTest, ConcurrentCallersSeeOneConsistentEngine) {
    std::vector<std::vector<int64_t>> created(kThreads);
    std::atomic<int> faults{0};
    run_threads([&](int i) {
        // One thread scripted meanwhile: its calls must not reach the shared engine.
        if (i == 0) trov_fake_begin();
        for (int round = 0; round < 20; ++round) {
            const std::string url = "http://example.test/" + std::to_string(i) + "/" + std::to_string(round);
            const trov_dl_p2sp_task_param p{"/d", "f", url.c_str()};
            int64_t id = 0;
            if (trov_dl_create_p2sp_task(&p, &id) != 0) ++faults;
            if (trov_dl_start_task(id) != 0) ++faults;
            trov_dl_task_state s{};
            trov_dl_get_task_state(id, &s);
            int32_t count = 0;
            trov_dl_get_unfinished_tasks(nullptr, &count);
            trov_fake_sim_advance_ms(10);
            if (i != 0) created[static_cast<size_t>(i)].push_back(id);
        }
        if (i == 0) trov_fake_end();
    });
    EXPECT_EQ(faults.load(), 0);

    std::set<int64_t> ids;
    for (const auto& list : created) ids.insert(list.begin(), list.end());
    EXPECT_EQ(ids.size(), static_cast<size_t>((kThreads - 1) * 20));  // all distinct

    std::vector<int64_t> all = unfinished();
    const std::vector<int64_t> done = finished();
    all.insert(all.end(), done.begin(), done.end());
    EXPECT_EQ(std::set<int64_t>(all.begin(), all.end()), ids);

    trov_fake_sim_advance_ms(1000000);
    EXPECT_EQ(finished().size(), ids.size());
    for (const int64_t id : ids) {
        const trov_dl_task_state s = state(id);
        EXPECT_EQ(s.downloaded_size, s.total_size) << id;
    }
}

}  // namespace
}  // namespace pelorn_engine_tests
