// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The test face: what scripted calls record, and what they write.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pelorn/trov_dl.h"
#include "pelorn_fake/test_face.h"

namespace {

class ScriptedTest : public ::testing::Test {
  protected:
    void SetUp() override { trov_fake_begin(); }
    void TearDown() override { trov_fake_end(); }
};

// The recorded string idx of fn's last call; "<null>" for a null pointer, "<none>" without one.
std::string recorded(trov_fake_fn fn, int idx) {
    const int64_t n = trov_fake_last_string(fn, idx, nullptr, 0);
    if (n == -1) return "<null>";
    if (n < 0) return "<none>";
    std::string out(static_cast<size_t>(n), '\0');
    EXPECT_EQ(trov_fake_last_string(fn, idx, out.data(), out.size()), n);
    return out;
}

// Strings as the JVM hands them out: U+0000 as C0 80, U+1F600 as two three-byte surrogates.
const std::string kEmbeddedNul = std::string("a") + "\xC0\x80" + "b";
const std::string kSurrogates = "\xED\xA0\xBD\xED\xB8\x80";
const std::string kLong(9000, 'x');

TEST_F(ScriptedTest, StringArgumentsAreRecordedByteForByte) {
    using Strings = std::array<const char*, 3>;
    struct Case {
        trov_fake_fn fn;
        int count;  // string arguments the function has
        std::function<void(const Strings&)> call;
    };
    const std::vector<Case> cases = {
        {TROV_FAKE_INIT, 3,
         [](const Strings& s) {
             const trov_dl_init_param p{s[0], s[1], s[2], 1};
             trov_dl_init(&p);
         }},
        {TROV_FAKE_CREATE_P2SP_TASK, 3,
         [](const Strings& s) {
             const trov_dl_p2sp_task_param p{s[0], s[1], s[2]};
             int64_t id = 0;
             trov_dl_create_p2sp_task(&p, &id);
         }},
        {TROV_FAKE_LOGIN, 1,
         [](const Strings& s) {
             std::vector<char> buffer(4096);
             trov_dl_login(s[0], buffer.data());
         }},
        {TROV_FAKE_GET_TASK_INFO, 1,
         [](const Strings& s) {
             std::vector<char> area(4096);
             uint32_t length = 4096;
             trov_dl_get_task_info(1, s[0], area.data(), &length);
         }},
    };
    // Each argument position sees each kind of string, and a null pointer, once.
    const std::vector<std::array<const std::string*, 3>> rounds = {
        {&kEmbeddedNul, &kSurrogates, nullptr},
        {nullptr, &kLong, &kEmbeddedNul},
        {&kLong, nullptr, &kSurrogates},
        {&kSurrogates, &kEmbeddedNul, &kLong},
    };
    for (const Case& c : cases) {
        for (const auto& round : rounds) {
            Strings args{};
            for (size_t i = 0; i < 3; ++i) args[i] = round[i] == nullptr ? nullptr : round[i]->c_str();
            c.call(args);
            for (int i = 0; i < c.count; ++i) {
                const std::string* want = round[static_cast<size_t>(i)];
                EXPECT_EQ(recorded(c.fn, i), want == nullptr ? "<null>" : *want)
                    << "fn " << c.fn << " arg " << i;
            }
            EXPECT_EQ(recorded(c.fn, c.count), "<none>") << "fn " << c.fn;
        }
        EXPECT_EQ(trov_fake_call_count(c.fn), static_cast<int32_t>(rounds.size())) << "fn " << c.fn;
    }
}

TEST_F(ScriptedTest, LastStringCopiesAtMostCap) {
    const trov_dl_init_param p{"abcdef", nullptr, nullptr, 0};
    trov_dl_init(&p);
    char out[8] = "-------";
    EXPECT_EQ(trov_fake_last_string(TROV_FAKE_INIT, 0, out, 3), 6);
    EXPECT_STREQ(out, "abc----");
    EXPECT_EQ(trov_fake_last_string(TROV_FAKE_LOGIN, 0, out, 3), -2);  // never called
}

// Every function: its scalar arguments are recorded and it returns the scripted result, 0 unscripted.
TEST_F(ScriptedTest, ScalarArgumentsAndResults) {
    struct Case {
        trov_fake_fn fn;
        std::function<int32_t()> call;
        int64_t task_id;
        int64_t int_value;
    };
    trov_dl_task_state state{};
    trov_dl_traffic_info traffic{};
    std::array<int64_t, 8> ids{};
    std::array<char, 128> text{};
    int32_t count = 0;
    int32_t vlength = 0;
    uint32_t length = 0;
    int64_t id = 0;
    const std::vector<Case> cases = {
        {TROV_FAKE_INIT,
         [] {
             const trov_dl_init_param p{"a", "b", "c", 1};
             return trov_dl_init(&p);
         },
         0, 1},
        {TROV_FAKE_UNINIT, [] { return trov_dl_uninit(); }, 0, 0},
        {TROV_FAKE_LOGIN,
         [&] {
             std::vector<char> buffer(4096);
             return trov_dl_login("x", buffer.data());
         },
         0, 0},
        {TROV_FAKE_VERSION,
         [&] {
             vlength = 128;
             return trov_dl_version(text.data(), &vlength);
         },
         0, 128},
        {TROV_FAKE_CREATE_P2SP_TASK,
         [&] {
             const trov_dl_p2sp_task_param p{"p", "n", "u"};
             return trov_dl_create_p2sp_task(&p, &id);
         },
         0, 0},
        {TROV_FAKE_START_TASK, [] { return trov_dl_start_task(-5); }, -5, 0},
        {TROV_FAKE_STOP_TASK, [] { return trov_dl_stop_task(INT64_MIN); }, INT64_MIN, 0},
        {TROV_FAKE_DELETE_TASK, [] { return trov_dl_delete_task(0x123456789, 1); }, 0x123456789, 1},
        {TROV_FAKE_GET_TASK_STATE, [&] { return trov_dl_get_task_state(INT64_MAX, &state); }, INT64_MAX, 0},
        {TROV_FAKE_GET_UNFINISHED_TASKS,
         [&] {
             count = 7;
             return trov_dl_get_unfinished_tasks(ids.data(), &count);
         },
         0, 7},
        {TROV_FAKE_GET_FINISHED_TASKS,
         [&] {
             count = 0;
             return trov_dl_get_finished_tasks(nullptr, &count);
         },
         0, 0},
        {TROV_FAKE_GET_TASK_INFO,
         [&] {
             length = 32;
             return trov_dl_get_task_info(-1, "traffic", &traffic, &length);
         },
         -1, 32},
        {TROV_FAKE_SET_CONCURRENT_TASK_COUNT, [] { return trov_dl_set_concurrent_task_count(0); }, 0, 0},
        {TROV_FAKE_SET_DOWNLOAD_SPEED_LIMIT, [] { return trov_dl_set_download_speed_limit(-1); }, 0, -1},
        {TROV_FAKE_SET_UPLOAD_SPEED_LIMIT, [] { return trov_dl_set_upload_speed_limit(INT32_MAX); }, 0,
         INT32_MAX},
        {TROV_FAKE_SET_UPLOAD_SWITCH, [] { return trov_dl_set_upload_switch(2); }, 0, 2},
        {TROV_FAKE_SET_DYNAMIC_LINK_ACCELERATION,
         [] { return trov_dl_set_dynamic_link_acceleration(INT32_MIN); }, 0, INT32_MIN},
    };
    ASSERT_EQ(cases.size(), static_cast<size_t>(TROV_FAKE_FN_COUNT));
    for (const Case& c : cases) {
        const int32_t code = 9000 + static_cast<int32_t>(c.fn);
        EXPECT_EQ(c.call(), 0) << "fn " << c.fn;
        trov_fake_set_result(c.fn, code);
        EXPECT_EQ(c.call(), code) << "fn " << c.fn;
        EXPECT_EQ(trov_fake_call_count(c.fn), 2) << "fn " << c.fn;
        EXPECT_EQ(trov_fake_last_task_id(c.fn), c.task_id) << "fn " << c.fn;
        EXPECT_EQ(trov_fake_last_int(c.fn), c.int_value) << "fn " << c.fn;
    }
    // No script, no outputs: nothing was written anywhere.
    EXPECT_EQ(id, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(vlength, 128);
    EXPECT_EQ(length, 32u);
    EXPECT_EQ(state.speed, 0);
    EXPECT_EQ(traffic.dcdn_size, 0u);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(text[0], '\0');
}

TEST_F(ScriptedTest, LoginCopiesAtMostItsBufferAndNotesAZeroedArea) {
    const std::string script(5000, 'L');
    trov_fake_set_output_bytes(TROV_FAKE_LOGIN, script.data(), script.size());
    std::vector<char> buffer(4096 + 16, '\x5A');
    std::fill_n(buffer.begin(), 4096, '\0');
    EXPECT_EQ(trov_dl_login(nullptr, buffer.data()), 0);
    EXPECT_EQ(std::string(buffer.data(), 4096), std::string(4096, 'L'));
    EXPECT_EQ(std::string(buffer.data() + 4096, 16), std::string(16, '\x5A'));
    EXPECT_EQ(trov_fake_last_area_zeroed(TROV_FAKE_LOGIN), 1);
    EXPECT_EQ(trov_fake_last_buffer_null(TROV_FAKE_LOGIN), 0);

    buffer[4095] = '\x01';  // one byte of the 4096 not zero
    std::fill_n(buffer.begin(), 4095, '\0');
    trov_dl_login("x", buffer.data());
    EXPECT_EQ(trov_fake_last_area_zeroed(TROV_FAKE_LOGIN), 0);

    EXPECT_EQ(trov_dl_login("x", nullptr), 0);
    EXPECT_EQ(trov_fake_last_buffer_null(TROV_FAKE_LOGIN), 1);
    EXPECT_EQ(trov_fake_last_area_zeroed(TROV_FAKE_LOGIN), 0);
}

TEST_F(ScriptedTest, VersionCopiesAtMostTheLengthAndLeavesTheScriptedLength) {
    const std::string script = "pelorn-9.9.9-long";
    trov_fake_set_output_bytes(TROV_FAKE_VERSION, script.data(), script.size());
    std::array<char, 16> buffer{};
    buffer.fill('#');
    std::fill_n(buffer.begin(), 8, '\0');
    int32_t length = 8;
    EXPECT_EQ(trov_dl_version(buffer.data(), &length), 0);
    EXPECT_EQ(std::string(buffer.data(), 16), "pelorn-9########");
    EXPECT_EQ(length, 8);  // no length scripted
    EXPECT_EQ(trov_fake_last_area_zeroed(TROV_FAKE_VERSION), 1);

    trov_fake_set_output_length(TROV_FAKE_VERSION, 3);
    length = 8;
    trov_dl_version(buffer.data(), &length);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(trov_fake_last_area_zeroed(TROV_FAKE_VERSION), 0);  // the first call's bytes are there
}

TEST_F(ScriptedTest, TaskInfoTextKeyCopiesWithinTheLengthButReportsTheScriptedLength) {
    trov_fake_set_output_bytes(TROV_FAKE_GET_TASK_INFO, "abcdef", 6);
    trov_fake_set_output_length(TROV_FAKE_GET_TASK_INFO, 5000);
    std::array<char, 8> area{};
    area.fill('#');
    std::fill_n(area.begin(), 4, '\0');
    uint32_t length = 4;
    EXPECT_EQ(trov_dl_get_task_info(9, "save_name", area.data(), &length), 0);
    EXPECT_EQ(std::string(area.data(), 8), "abcd####");
    EXPECT_EQ(length, 5000u);
    EXPECT_EQ(trov_fake_last_int(TROV_FAKE_GET_TASK_INFO), 4);
    EXPECT_EQ(trov_fake_last_area_zeroed(TROV_FAKE_GET_TASK_INFO), 1);
}

TEST_F(ScriptedTest, TaskInfoTrafficKeyCopiesTheScriptedRecordOnly) {
    const trov_dl_traffic_info script{1, 2, 3, UINT64_MAX};
    trov_fake_set_output_traffic(&script);
    trov_fake_set_output_bytes(TROV_FAKE_GET_TASK_INFO, "zzzz", 4);  // for text keys only
    trov_dl_traffic_info area{};
    uint32_t length = sizeof area;
    EXPECT_EQ(trov_dl_get_task_info(9, "traffic", &area, &length), 0);
    EXPECT_EQ(std::memcmp(&area, &script, sizeof area), 0);
    EXPECT_EQ(length, 32u);
}

TEST_F(ScriptedTest, ListsWriteNoMoreIdsThanTheCountAndLeaveTheScriptedCount) {
    const std::array<int64_t, 5> script{11, -12, 13, 14, 15};
    trov_fake_set_output_ids(TROV_FAKE_GET_FINISHED_TASKS, script.data(), script.size());
    std::array<int64_t, 4> ids{0, 0, 0, 77};
    int32_t count = 3;
    EXPECT_EQ(trov_dl_get_finished_tasks(ids.data(), &count), 0);
    EXPECT_EQ(ids, (std::array<int64_t, 4>{11, -12, 13, 77}));
    EXPECT_EQ(count, 3);  // no count scripted
    EXPECT_EQ(trov_fake_last_buffer_null(TROV_FAKE_GET_FINISHED_TASKS), 0);

    trov_fake_set_output_length(TROV_FAKE_GET_FINISHED_TASKS, 5);
    count = 0;
    EXPECT_EQ(trov_dl_get_finished_tasks(nullptr, &count), 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(trov_fake_last_buffer_null(TROV_FAKE_GET_FINISHED_TASKS), 1);

    // The other list function has a script of its own: none.
    count = 2;
    EXPECT_EQ(trov_dl_get_unfinished_tasks(ids.data(), &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ids[0], 11);
}

TEST_F(ScriptedTest, CreateAndStateWriteTheirScriptedRecords) {
    int64_t id = 0;
    const trov_dl_p2sp_task_param p{"p", "n", "u"};
    trov_fake_set_output_task_id(-42);
    EXPECT_EQ(trov_dl_create_p2sp_task(&p, &id), 0);
    EXPECT_EQ(id, -42);
    EXPECT_EQ(trov_fake_last_area_zeroed(TROV_FAKE_CREATE_P2SP_TASK), 1);
    trov_dl_create_p2sp_task(&p, &id);
    EXPECT_EQ(trov_fake_last_area_zeroed(TROV_FAKE_CREATE_P2SP_TASK), 0);

    trov_dl_task_state script{};
    std::memset(&script, 0xFF, sizeof script);
    trov_fake_set_output_state(&script);
    trov_dl_task_state state{};
    EXPECT_EQ(trov_dl_get_task_state(1, &state), 0);
    EXPECT_EQ(std::memcmp(&state, &script, sizeof state), 0);
    EXPECT_EQ(trov_fake_last_area_zeroed(TROV_FAKE_GET_TASK_STATE), 1);
    EXPECT_EQ(trov_dl_get_task_state(1, nullptr), 0);
    EXPECT_EQ(trov_fake_last_buffer_null(TROV_FAKE_GET_TASK_STATE), 1);
}

TEST_F(ScriptedTest, BeginStartsAfreshAndEndReturnsToTheSimulation) {
    trov_fake_set_result(TROV_FAKE_VERSION, 55);
    std::array<char, 128> text{};
    int32_t length = 128;
    EXPECT_EQ(trov_dl_version(text.data(), &length), 55);

    trov_fake_begin();
    EXPECT_EQ(trov_fake_call_count(TROV_FAKE_VERSION), 0);
    EXPECT_EQ(trov_dl_version(text.data(), &length), 0);
    EXPECT_EQ(text[0], '\0');

    trov_fake_end();
    EXPECT_EQ(trov_dl_version(text.data(), &length), 0);
    EXPECT_STREQ(text.data(), "pelorn-standin 1.0.0");
    EXPECT_EQ(trov_fake_call_count(TROV_FAKE_VERSION), 0);  // nothing recorded outside scripted mode
    EXPECT_EQ(trov_fake_last_string(TROV_FAKE_VERSION, 0, nullptr, 0), -2);
    trov_fake_set_result(TROV_FAKE_VERSION, 55);  // ignored outside scripted mode
    length = 128;
    EXPECT_EQ(trov_dl_version(text.data(), &length), 0);
}

}  // namespace
