// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The simulated engine, on a clock that the tests move by hand.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace pelorn_engine_tests {
namespace {

using ::testing::Test;

uint64_t sum(const trov_dl_traffic_info& t) { return t.origin_size + t.p2p_size + t.p2s_size + t.dcdn_size; }

TEST_F(SimulationTest, CallsOutsideTheLifecycleAreRefused) {
    EXPECT_EQ(init_engine(0), kAlreadyInitialised);
    ASSERT_EQ(trov_dl_uninit(), 0);
    EXPECT_EQ(trov_dl_uninit(), kNotInitialised);

    trov_dl_task_state state{};
    std::array<char, 4096> buffer{};
    uint32_t length = 4096;
    int32_t count = 0;
    int64_t id = 0;
    const trov_dl_p2sp_task_param param{"/d", "f", "http://h/f"};
    const std::vector<std::function<int32_t()>> calls = {
        [&] { return trov_dl_login("x", buffer.data()); },
        [&] { return trov_dl_create_p2sp_task(&param, &id); },
        [] { return trov_dl_start_task(0x1000); },
        [] { return trov_dl_stop_task(0x1000); },
        [] { return trov_dl_delete_task(0x1000, 0); },
        [&] { return trov_dl_get_task_state(0x1000, &state); },
        [&] { return trov_dl_get_unfinished_tasks(nullptr, &count); },
        [&] { return trov_dl_get_finished_tasks(nullptr, &count); },
        [&] { return trov_dl_get_task_info(0x1000, "url", buffer.data(), &length); },
        [] { return trov_dl_set_concurrent_task_count(2); },
        [] { return trov_dl_set_download_speed_limit(10); },
        [] { return trov_dl_set_upload_speed_limit(10); },
        [] { return trov_dl_set_upload_switch(1); },
        [] { return trov_dl_set_dynamic_link_acceleration(1); },
    };
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i](), kNotInitialised) << "call " << i;

    // The version answers in any state.
    int32_t vlength = 128;
    EXPECT_EQ(trov_dl_version(buffer.data(), &vlength), 0);
    EXPECT_STREQ(buffer.data(), "pelorn-standin 1.0.0");
    EXPECT_EQ(vlength, 20);

    EXPECT_EQ(trov_dl_init(nullptr), kInvalidArgument);
    const trov_dl_init_param no_app{nullptr, "1", "/c", 0};
    EXPECT_EQ(trov_dl_init(&no_app), kInvalidArgument);
    EXPECT_EQ(init_engine(0), 0);
}

TEST_F(SimulationTest, LoginAndVersionTexts) {
    std::array<char, 4096> buffer{};
    EXPECT_EQ(trov_dl_login("alice", buffer.data()), 0);
    EXPECT_STREQ(buffer.data(), "welcome alice");
    EXPECT_EQ(trov_dl_login(nullptr, buffer.data()), 0);
    EXPECT_STREQ(buffer.data(), "welcome guest");
    const std::string too_long(4096 - 8, 'z');  // with "welcome " and the NUL: one byte over
    EXPECT_EQ(trov_dl_login(too_long.c_str(), buffer.data()), kBufferTooSmall);

    int32_t length = 20;  // no room for the NUL
    EXPECT_EQ(trov_dl_version(buffer.data(), &length), kBufferTooSmall);
    EXPECT_EQ(length, 21);
}

TEST_F(SimulationTest, TaskDownloadsToTheEndAsTheClockMoves) {
    const int64_t id = create("http://example.test/a.bin");
    EXPECT_GE(id, 0x1000);
    trov_dl_task_state s = state(id);
    EXPECT_EQ(s.state_code, kStopped);
    EXPECT_EQ(s.downloaded_size, 0);
    EXPECT_GE(s.total_size, 32 * kMiB);
    EXPECT_LT(s.total_size, 64 * kMiB);
    EXPECT_EQ(unfinished(), std::vector<int64_t>{id});

    trov_fake_sim_advance_ms(5000);  // a stopped task does not move
    EXPECT_EQ(state(id).downloaded_size, 0);

    ASSERT_EQ(trov_dl_start_task(id), 0);
    s = state(id);
    EXPECT_EQ(s.state_code, kRunning);
    EXPECT_EQ(s.speed, kBandwidth);

    trov_fake_sim_advance_ms(1000);
    EXPECT_EQ(state(id).downloaded_size, kBandwidth);

    trov_fake_sim_advance_ms(4000);
    s = state(id);
    EXPECT_EQ(s.state_code, kFinished);
    EXPECT_EQ(s.downloaded_size, s.total_size);
    EXPECT_EQ(s.speed, 0);
    EXPECT_EQ(s.task_err_code, 0);
    EXPECT_EQ(finished(), std::vector<int64_t>{id});
    EXPECT_TRUE(unfinished().empty());

    const trov_dl_traffic_info t = traffic(id);
    EXPECT_EQ(sum(t), static_cast<uint64_t>(s.total_size));
    EXPECT_EQ(t.dcdn_size, 0u);  // no acceleration
    EXPECT_GT(t.p2p_size, 0u);
}

TEST_F(SimulationTest, SpeedLimitInKibPerSecondCapsTheBandwidth) {
    ASSERT_EQ(trov_dl_set_download_speed_limit(512), 0);
    const int64_t id = create("https://example.test/limited");
    ASSERT_EQ(trov_dl_start_task(id), 0);
    trov_fake_sim_advance_ms(2000);
    const trov_dl_task_state s = state(id);
    EXPECT_EQ(s.speed, 512 * 1024);
    EXPECT_EQ(s.downloaded_size, kMiB);

    ASSERT_EQ(trov_dl_set_download_speed_limit(0), 0);  // no limit again
    trov_fake_sim_advance_ms(1000);
    EXPECT_EQ(state(id).downloaded_size, kMiB + kBandwidth);
}

TEST_F(SimulationTest, RunningTasksShareTheBandwidthAndQueueBeyondTheConcurrentCount) {
    ASSERT_EQ(trov_dl_set_concurrent_task_count(2), 0);
    const int64_t a = create("http://example.test/a", "a");
    const int64_t b = create("http://example.test/b", "b");
    const int64_t c = create("http://example.test/c", "c");
    for (const int64_t id : {a, b, c}) ASSERT_EQ(trov_dl_start_task(id), 0);
    EXPECT_EQ(state(a).state_code, kRunning);
    EXPECT_EQ(state(b).state_code, kRunning);
    EXPECT_EQ(state(c).state_code, kWaiting);

    trov_fake_sim_advance_ms(1000);
    EXPECT_EQ(state(a).downloaded_size, kBandwidth / 2);
    EXPECT_EQ(state(b).downloaded_size, kBandwidth / 2);
    EXPECT_EQ(state(c).downloaded_size, 0);

    ASSERT_EQ(trov_dl_stop_task(a), 0);  // frees a slot for c
    EXPECT_EQ(state(a).state_code, kStopped);
    EXPECT_EQ(state(c).state_code, kRunning);
    trov_fake_sim_advance_ms(1000);
    EXPECT_EQ(state(a).downloaded_size, kBandwidth / 2);  // kept while stopped
    EXPECT_EQ(state(c).downloaded_size, kBandwidth / 2);

    ASSERT_EQ(trov_dl_start_task(a), 0);  // queued behind the running two
    EXPECT_EQ(state(a).state_code, kWaiting);
    trov_fake_sim_advance_ms(60000);
    for (const int64_t id : {a, b, c}) EXPECT_EQ(state(id).state_code, kFinished) << id;
    EXPECT_EQ(finished(), (std::vector<int64_t>{a, b, c}));
}

TEST_F(SimulationTest, DeletedTasksAreGoneAndUnknownIdsRefused) {
    const int64_t a = create("http://example.test/a");
    const int64_t b = create("http://example.test/b");
    EXPECT_GT(b, a);
    ASSERT_EQ(trov_dl_start_task(a), 0);
    ASSERT_EQ(trov_dl_delete_task(a, 1), 0);
    EXPECT_EQ(unfinished(), std::vector<int64_t>{b});

    trov_dl_task_state s{};
    std::array<char, 64> area{};
    uint32_t length = area.size();
    EXPECT_EQ(trov_dl_get_task_state(a, &s), kUnknownTask);
    EXPECT_EQ(trov_dl_get_task_info(a, "url", area.data(), &length), kUnknownTask);
    EXPECT_EQ(trov_dl_start_task(a), kUnknownTask);
    EXPECT_EQ(trov_dl_stop_task(a), kUnknownTask);
    EXPECT_EQ(trov_dl_delete_task(a, 0), kUnknownTask);
    EXPECT_EQ(trov_dl_start_task(-1), kUnknownTask);

    const int64_t c = create("http://example.test/c");
    EXPECT_GT(c, b);  // ids are not reused
}

TEST_F(SimulationTest, ListsWriteNoMoreThanTheCapacityAndReportTheTotal) {
    const int64_t a = create("http://example.test/a");
    const int64_t b = create("http://example.test/b");
    const int64_t c = create("http://example.test/c");
    std::array<int64_t, 3> ids{0, 0, -7};
    int32_t count = 2;
    ASSERT_EQ(trov_dl_get_unfinished_tasks(ids.data(), &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ids, (std::array<int64_t, 3>{a, b, -7}));

    count = 5;  // a capacity without a buffer is no capacity
    ASSERT_EQ(trov_dl_get_unfinished_tasks(nullptr, &count), 0);
    EXPECT_EQ(count, 3);
    count = 0;
    ASSERT_EQ(trov_dl_get_finished_tasks(ids.data(), &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(trov_dl_get_finished_tasks(ids.data(), nullptr), kInvalidArgument);
    (void)c;
}

TEST_F(SimulationTest, TaskInfoGivesTheTextsByteForByte) {
    const std::string url = std::string("http://example.test/") + "\xC0\x80" + "\xED\xA0\xBD\xED\xB8\x80";
    const trov_dl_p2sp_task_param param{"/data/dl", "a\"b.bin", url.c_str()};
    int64_t id = 0;
    ASSERT_EQ(trov_dl_create_p2sp_task(&param, &id), 0);

    const std::vector<std::pair<const char*, std::string>> keys = {
        {"url", url}, {"save_path", "/data/dl"}, {"save_name", "a\"b.bin"}};
    for (const auto& [key, want] : keys) {
        std::array<char, 4096> area{};
        uint32_t length = area.size();
        ASSERT_EQ(trov_dl_get_task_info(id, key, area.data(), &length), 0) << key;
        EXPECT_EQ(std::string(area.data(), length), want) << key;

        length = static_cast<uint32_t>(want.size() - 1);  // one byte short
        EXPECT_EQ(trov_dl_get_task_info(id, key, area.data(), &length), kBufferTooSmall) << key;
        EXPECT_EQ(length, want.size()) << key;
    }

    std::array<char, 64> area{};
    uint32_t length = area.size();
    EXPECT_EQ(trov_dl_get_task_info(id, "URL", area.data(), &length), kUnknownInfoKey);
    EXPECT_EQ(trov_dl_get_task_info(id, "", area.data(), &length), kUnknownInfoKey);
    EXPECT_EQ(trov_dl_get_task_info(id, nullptr, area.data(), &length), kInvalidArgument);
    length = 16;
    EXPECT_EQ(trov_dl_get_task_info(id, "traffic", area.data(), &length), kBufferTooSmall);
}

TEST_F(SimulationTest, CreationNeedsEveryText) {
    int64_t id = 0;
    const std::vector<trov_dl_p2sp_task_param> bad = {
        {nullptr, "f", "http://h/f"}, {"/d", nullptr, "http://h/f"}, {"/d", "f", nullptr},
        {"", "f", "http://h/f"},      {"/d", "", "http://h/f"},      {"/d", "f", ""},
    };
    for (const auto& p : bad) EXPECT_EQ(trov_dl_create_p2sp_task(&p, &id), kInvalidArgument);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(trov_dl_create_p2sp_task(nullptr, &id), kInvalidArgument);
    const trov_dl_p2sp_task_param good{"/d", "f", "http://h/f"};
    EXPECT_EQ(trov_dl_create_p2sp_task(&good, nullptr), kInvalidArgument);
    EXPECT_TRUE(unfinished().empty());
}

TEST_F(SimulationTest, UnsupportedSchemeFailsOnStart) {
    const int64_t id = create("gopher://example.test/x");
    ASSERT_EQ(trov_dl_start_task(id), 0);
    trov_fake_sim_advance_ms(10000);
    const trov_dl_task_state s = state(id);
    EXPECT_EQ(s.state_code, kFailed);
    EXPECT_EQ(s.task_err_code, 101);
    EXPECT_EQ(s.downloaded_size, 0);
    EXPECT_EQ(unfinished(), std::vector<int64_t>{id});
}

TEST_F(SimulationTest, SettersRejectValuesOutOfRange) {
    struct Case {
        int32_t (*fn)(int32_t);
        int32_t value;
        int32_t code;
    };
    const std::vector<Case> cases = {
        {trov_dl_set_concurrent_task_count, 0, kOutOfRange},
        {trov_dl_set_concurrent_task_count, 65, kOutOfRange},
        {trov_dl_set_concurrent_task_count, 1, 0},
        {trov_dl_set_concurrent_task_count, 64, 0},
        {trov_dl_set_download_speed_limit, -1, kOutOfRange},
        {trov_dl_set_download_speed_limit, INT32_MAX, 0},
        {trov_dl_set_upload_speed_limit, INT32_MIN, kOutOfRange},
        {trov_dl_set_upload_speed_limit, 0, 0},
        {trov_dl_set_upload_switch, 2, kOutOfRange},
        {trov_dl_set_upload_switch, 0, 0},
        {trov_dl_set_dynamic_link_acceleration, 2, kOutOfRange},
        {trov_dl_set_dynamic_link_acceleration, 1, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].fn(cases[i].value), cases[i].code) << "case " << i;
}

TEST_F(SimulationTest, AccelerationSendsPartOfTheTrafficThroughDcdn) {
    ASSERT_EQ(trov_dl_set_dynamic_link_acceleration(1), 0);
    const int64_t id = create("http://example.test/fast");
    ASSERT_EQ(trov_dl_start_task(id), 0);
    trov_fake_sim_advance_ms(1000);
    const trov_dl_traffic_info t = traffic(id);
    EXPECT_EQ(sum(t), static_cast<uint64_t>(kBandwidth));
    EXPECT_GT(t.dcdn_size, 0u);
    EXPECT_GT(t.origin_size, 0u);
}

TEST_F(SimulationTest, TasksOutliveUninitOnlyWhenBothSidesSaveThem) {
    ASSERT_EQ(trov_dl_uninit(), 0);
    ASSERT_EQ(init_engine(1), 0);
    const int64_t id = create("http://example.test/kept");
    ASSERT_EQ(trov_dl_start_task(id), 0);
    trov_fake_sim_advance_ms(1000);
    ASSERT_EQ(trov_dl_uninit(), 0);
    trov_fake_sim_advance_ms(1000);  // nothing runs while the engine is down

    ASSERT_EQ(init_engine(1), 0);
    const trov_dl_task_state s = state(id);
    EXPECT_EQ(s.state_code, kStopped);
    EXPECT_EQ(s.downloaded_size, kBandwidth);

    ASSERT_EQ(trov_dl_uninit(), 0);
    ASSERT_EQ(init_engine(0), 0);
    EXPECT_TRUE(unfinished().empty());
}

TEST_F(SimulationTest, ScriptedCallsLeaveTheSimulationAlone) {
    const int64_t id = create("http://example.test/a");
    trov_fake_begin();
    const trov_dl_p2sp_task_param p{"/d", "f", "http://h/g"};
    int64_t other = 0;
    trov_dl_create_p2sp_task(&p, &other);
    trov_dl_start_task(id);
    trov_dl_delete_task(id, 1);
    trov_dl_uninit();
    trov_fake_end();
    EXPECT_EQ(unfinished(), std::vector<int64_t>{id});
    EXPECT_EQ(state(id).state_code, kStopped);
    EXPECT_EQ(init_engine(0), kAlreadyInitialised);
}

}  // namespace
}  // namespace pelorn_engine_tests
