// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The surrogate's chain: results byte for byte as in process, threads that do not wait for each
// other, a host killed during calls, hosts that cannot start or cannot load the engine, and a new host
// at the next init.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include "chain_fixture.h"
#include "jni_pelorn/surrogate_codes.h"

namespace {

// Everything a sequence of calls produced, as bytes: results, output areas, and what the engine
// recorded that it received.
struct Outcome {
    // Kept in the order of the calls, so two runs can be compared only when both make the same
    // calls in the same order.
    std::vector<uint8_t> bytes;
    template <class T>
    void add(const T& v) {
        // Copies the object's memory, padding included, so structs are filled with a known byte
        // before they are used. An array counts whole: a char[64] adds 64 bytes, not just the text
        // up to its NUL.
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof v);
    }
    void add_area(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
};

// Since 31 is odd, the bytes repeat only after 256 positions, which shows up a shifted or missing
// piece. With seed 1 they begin 1, 32, 63; at index 9 the sum is 280, stored as 24.
std::vector<uint8_t> pattern(size_t n, unsigned seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 31u + seed);
    return v;
}

// Asks about every function of the engine, also those the case did not call, so a call forwarded
// to the wrong function changes the outcome too.
void records(const Api& a, Outcome& o) {
    for (int f = 0; f < TROV_FAKE_FN_COUNT; ++f) {
        trov_fake_fn fn = static_cast<trov_fake_fn>(f);
        o.add(a.fake_call_count(fn));
        o.add(a.fake_last_task_id(fn));
        o.add(a.fake_last_int(fn));
        o.add(a.fake_last_buffer_null(fn));
        o.add(a.fake_last_area_zeroed(fn));
        for (int idx = 0; idx < 3; ++idx) {
            char text[64];
            // A known filler makes the bytes that the call leaves alone equal in both runs, and
            // shows any that were written beyond the text.
            memset(text, 0x77, sizeof text);
            o.add(a.fake_last_string(fn, idx, text, sizeof text));
            o.add(text);
            // The return value alone, with no buffer to copy into.
            o.add(a.fake_last_string(fn, idx, nullptr, 0));
        }
    }
}

using Case = void (*)(const Api&, Outcome&);

// Covers strings that are easily damaged on the way: bytes that are not UTF-8, a null between two
// set fields, and null in place of the whole parameter.
void lifecycle(const Api& a, Outcome& o) {
    trov_dl_init_param p{"app\xff\x01id", nullptr, "/cfg/\xe4\xb8\xad", 1};
    a.fake_set_result(TROV_FAKE_INIT, -7);
    o.add(a.init(&p));
    o.add(a.init(nullptr));
    o.add(a.uninit());
    const char greeting[] = "welcome\0\xff\x80 back";
    // Sixteen bytes, counting the NUL in the middle and the one at the end. A copy that stopped at
    // the first NUL would lose the second half.
    a.fake_set_output_bytes(TROV_FAKE_LOGIN, greeting, sizeof greeting);
    // login takes no length, so the whole 4096 bytes are recorded, including what the engine did
    // not write.
    std::vector<uint8_t> buffer(4096, 0);
    o.add(a.login("text \xc3\xa9", reinterpret_cast<char*>(buffer.data())));
    o.add_area(buffer.data(), buffer.size());
    std::vector<uint8_t> again(4096, 0);
    o.add(a.login(nullptr, reinterpret_cast<char*>(again.data())));
    o.add_area(again.data(), again.size());

    std::vector<uint8_t> version = pattern(30, 1);
    a.fake_set_output_bytes(TROV_FAKE_VERSION, version.data(), version.size());
    // One less than the 30 bytes scripted above, so that the length reported and the number of
    // bytes written cannot be mistaken for each other.
    a.fake_set_output_length(TROV_FAKE_VERSION, 29);
    // Not zero, so a chain that cleared the caller's buffer instead of bringing its bytes back
    // would be noticed.
    std::vector<uint8_t> out(64, 0xA5);
    int32_t length = 64;
    o.add(a.version(reinterpret_cast<char*>(out.data()), &length));
    o.add_area(out.data(), out.size());
    o.add(length);
    // Each pointer is null in turn; length still holds what the call before left in it.
    o.add(a.version(nullptr, &length));
    o.add(a.version(reinterpret_cast<char*>(out.data()), nullptr));
}

void task_control(const Api& a, Outcome& o) {
    // Eight different bytes: an id cut to 32 bits or with its halves swapped would not compare
    // equal.
    a.fake_set_output_task_id(0x1122334455667788);
    a.fake_set_result(TROV_FAKE_START_TASK, 3);
    trov_dl_p2sp_task_param p{"/save", "name \xff", "http://x/\x01"};
    int64_t id = -1;
    o.add(a.create_p2sp_task(&p, &id));
    o.add(id);
    o.add(a.create_p2sp_task(nullptr, &id));
    o.add(a.create_p2sp_task(&p, nullptr));
    // The extremes of the 64-bit range, which must also survive the way through the i686 host.
    o.add(a.start_task(INT64_MIN));
    o.add(a.stop_task(-1));
    o.add(a.delete_task(INT64_MAX, -5));
    const int32_t values[] = {INT32_MIN, INT32_MAX, 0, -1, 7};
    int32_t (*const setters[])(int32_t) = {a.set_concurrent_task_count, a.set_download_speed_limit,
                                           a.set_upload_speed_limit, a.set_upload_switch,
                                           a.set_dynamic_link_acceleration};
    for (int i = 0; i < 5; ++i) {
        // Relies on the five setters having consecutive values in trov_fake_fn, in the order of
        // the array above. For i = 2 the upload speed limit is scripted to return 102 and is
        // called with 0.
        a.fake_set_result(static_cast<trov_fake_fn>(TROV_FAKE_SET_CONCURRENT_TASK_COUNT + i), 100 + i);
        o.add(setters[i](values[i]));
    }
}

void state_and_lists(const Api& a, Outcome& o) {
    trov_dl_task_state scripted;
    std::vector<uint8_t> bytes = pattern(sizeof scripted, 7);
    // Fills the struct through memcpy so that every byte is set, whatever its fields are.
    memcpy(&scripted, bytes.data(), sizeof scripted);
    a.fake_set_output_state(&scripted);
    trov_dl_task_state state;
    memset(&state, 0xEE, sizeof state);
    o.add(a.get_task_state(42, &state));
    o.add(state);
    o.add(a.get_task_state(42, nullptr));

    // Larger than a slot: the array goes and comes back in chunks; the elements the engine leaves
    // come back as they were.
    std::vector<int64_t> ids(3000);
    // All eight bytes of an element equal i % 255: element 3 is 0x0303030303030303, and element
    // 255 is 0 again. Neighbours differ, so an array put together from misplaced chunks is
    // noticed. The whole is 3000 * 8 = 24000 bytes.
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int64_t>(0x0101010101010101ULL * (i % 255));
    const int64_t scripted_ids[] = {5, -6, INT64_MAX, INT64_MIN, 0};
    a.fake_set_output_ids(TROV_FAKE_GET_UNFINISHED_TASKS, scripted_ids, 5);
    // Differs both from the five ids written and from the 3000 passed in, so the count that comes
    // back shows which of them it is.
    a.fake_set_output_length(TROV_FAKE_GET_UNFINISHED_TASKS, 2999);
    int32_t count = 3000;
    o.add(a.get_unfinished_tasks(ids.data(), &count));
    o.add_area(ids.data(), ids.size() * sizeof ids[0]);
    o.add(count);
    count = 10;
    o.add(a.get_finished_tasks(nullptr, &count));
    // A negative count must not be turned into a huge array size on the way.
    count = -3;
    o.add(a.get_finished_tasks(ids.data(), &count));
    o.add(a.get_finished_tasks(ids.data(), nullptr));
    o.add(count);
}

void task_info(const Api& a, Outcome& o) {
    std::vector<uint8_t> value = pattern(9000, 3);
    a.fake_set_output_bytes(TROV_FAKE_GET_TASK_INFO, value.data(), value.size());
    // Less than the 9000 bytes scripted and the 20000 offered, so the three sizes stay
    // distinguishable.
    a.fake_set_output_length(TROV_FAKE_GET_TASK_INFO, 8192);
    std::vector<uint8_t> area(20000, 0xC3);
    uint32_t length = 20000;
    o.add(a.get_task_info(7, "url", area.data(), &length));
    o.add_area(area.data(), area.size());
    o.add(length);
    trov_dl_traffic_info traffic;
    std::vector<uint8_t> tb = pattern(sizeof traffic, 9);
    memcpy(&traffic, tb.data(), sizeof traffic);
    a.fake_set_output_traffic(&traffic);
    trov_dl_traffic_info got;
    memset(&got, 0x11, sizeof got);
    // Set again because the call before wrote its own length here.
    length = sizeof got;
    o.add(a.get_task_info(-7, "traffic", &got, &length));
    o.add(got);
    o.add(length);
    // The three calls drop the key, the area and the length in turn. Each null has to arrive as
    // null, and not as an empty string or area.
    o.add(a.get_task_info(1, nullptr, area.data(), &length));
    o.add(a.get_task_info(1, "save_name", nullptr, &length));
    o.add(a.get_task_info(1, "save_path", area.data(), nullptr));
}

struct NamedCase {
    const char* name;
    Case run;
};
const NamedCase kCases[] = {
    {"lifecycle", &lifecycle},
    {"task_control", &task_control},
    {"state_and_lists", &state_and_lists},
    {"task_info", &task_info},
};

// The reference that both chains are measured against, i686 included. Loaded once, at the first
// use, and kept until the program ends.
const Api& in_process() {
    static const Api api = load_api(ENGINE_X64);
    return api;
}

// One surrogate per chain for the tests that need no fresh host.
const Api& shared_chain(const Chain& chain) {
    // Built in the order of kChains, which the index below depends on. The first use lays out and
    // loads both chains, also when only one is being tested.
    static std::vector<Api> apis = [] {
        std::vector<Api> v;
        for (const Chain& c : kChains) v.push_back(load_api(lay_out_surrogate(c, c.engine)));
        return v;
    }();
    // The index is the distance from the start of kChains, so `chain` must refer to an element of
    // that array; a copy of one would give a meaningless index.
    return apis[static_cast<size_t>(&chain - kChains)];
}

// Waits for a future, failing (instead of hanging) when it does not come.
template <class T>
bool arrives(std::future<T>& f) {
    return f.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
}

class ChainTest : public testing::TestWithParam<int> {
  protected:
    // The parameter is 0 or 1, as given to the suite at the end of the file.
    const Chain& chain() const { return kChains[GetParam()]; }
};

// Runs every case twice, directly and through the chain, and compares the two recordings. As the
// engine's own notes are part of them, wrong arguments fail the test even where the results agree.
TEST_P(ChainTest, ResultsAndWhatTheEngineReceivedAreAsInProcess) {
    const Api& chained = shared_chain(chain());
    for (const NamedCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Outcome direct;
        Outcome forwarded;
        for (auto [api, outcome] :
             {std::make_pair(&in_process(), &direct), std::make_pair(&chained, &forwarded)}) {
            api->fake_begin();
            c.run(*api, *outcome);
            // Read before fake_end(), while the scripted mode that the calls ran in is still on.
            records(*api, *outcome);
            api->fake_end();
        }
        EXPECT_EQ(forwarded.bytes, direct.bytes);
    }
}

// Leaves out fake_begin(), so the calls reach the engine's simulation and not scripted answers.
TEST_P(ChainTest, TheSimulatedEngineRunsBehindTheChain) {
    const Api& a = shared_chain(chain());
    char version[64] = {};
    int32_t length = sizeof version;
    ASSERT_EQ(a.version(version, &length), 0);
    EXPECT_STREQ(version, "pelorn-standin 1.0.0");
    trov_dl_init_param p{"chain", "1", nullptr, 0};
    ASSERT_EQ(a.init(&p), 0);
    trov_dl_p2sp_task_param t{"/tmp", "f", "http://example.org/f"};
    // Starts below the expected range, so an id that was never written back fails the check.
    int64_t id = 0;
    ASSERT_EQ(a.create_p2sp_task(&t, &id), 0);
    EXPECT_GE(id, 0x1000);
    EXPECT_EQ(a.start_task(id), 0);
    trov_dl_task_state state{};
    EXPECT_EQ(a.get_task_state(id, &state), 0);
    EXPECT_LE(state.state_code, 1);
    EXPECT_EQ(a.uninit(), 0);
}

// Each thread has a host thread of its own: its scripted mode is its own, as in process.
TEST_P(ChainTest, ThreadsKeepTheirOwnScriptedEngine) {
    const Api& a = shared_chain(chain());
    std::vector<std::future<int>> threads;
    for (int t = 0; t < 8; ++t) {
        threads.push_back(std::async(std::launch::async, [&a, t] {
            a.fake_begin();
            // Thread t expects 100 to 107 for t = 0 to 7. A call served by another thread's host
            // thread would bring back that thread's code, or upset the count of 40.
            a.fake_set_result(TROV_FAKE_SET_UPLOAD_SWITCH, 100 + t);
            int wrong = 0;
            // The comparison binds tighter than +=, so each wrong answer adds one. The last
            // argument passed is 39, which is checked below.
            for (int i = 0; i < 40; ++i) wrong += a.set_upload_switch(i) != 100 + t;
            wrong += a.fake_call_count(TROV_FAKE_SET_UPLOAD_SWITCH) != 40;
            wrong += a.fake_last_int(TROV_FAKE_SET_UPLOAD_SWITCH) != 39;
            a.fake_end();
            return wrong;
        }));
    }
    for (auto& f : threads) {
        ASSERT_TRUE(arrives(f));
        EXPECT_EQ(f.get(), 0);
    }
}

// A thread's slot goes back when the thread ends: more threads than slots, one after the other, each
// get one (were the slots kept, a thread past the last slot would wait for ever).
TEST_P(ChainTest, ThreadsGiveTheirSlotsBackWhenTheyEnd) {
    const Api& a = shared_chain(chain());
    // Has to stay above kSlotCount for the test to mean anything. The future of std::async waits
    // for its thread when it is destroyed, so the rounds do not overlap.
    for (int t = 0; t < 600; ++t) {
        std::future<int32_t> call = std::async(std::launch::async, [&a] {
            char text[64];
            int32_t length = sizeof text;
            return a.version(text, &length);
        });
        ASSERT_TRUE(arrives(call)) << "thread " << t;
        ASSERT_EQ(call.get(), 0) << "thread " << t;
    }
}

// Calls that block in the engine hold up no other thread's calls.
TEST_P(ChainTest, ACallBlockedInTheEngineHoldsUpNoOther) {
    Api a = load_api(lay_out_surrogate(chain(), chain().blocking));
    std::vector<std::future<int32_t>> blocked;
    for (int64_t id = 1; id <= 4; ++id) {
        blocked.push_back(std::async(std::launch::async, [&a, id] { return a.start_task(id); }));
    }
    // Every round makes an ordinary call before it releases one more id, so the first is made
    // while none of the four starts has been released.
    for (int64_t id = 1; id <= 4; ++id) {
        EXPECT_EQ(a.set_upload_switch(1), 0);
        // This may overtake the start on its way to the engine. The engine remembers released ids,
        // so the start returns either way.
        EXPECT_EQ(a.stop_task(id), 0);
    }
    for (auto& f : blocked) {
        ASSERT_TRUE(arrives(f));
        EXPECT_EQ(f.get(), 0);
    }
}

// kill -9 of the host: every call under way and every later one returns the surrogate's code, on
// every thread; then init starts a new host.
TEST_P(ChainTest, AKilledHostEndsEveryCallUntilInitStartsANewOne) {
    Api a = load_api(lay_out_surrogate(chain(), chain().blocking));
    // Nobody stops 99 before the kill, so only the end of the host can finish this call.
    std::future<int32_t> blocked = std::async(std::launch::async, [&a] { return a.start_task(99); });
    std::atomic<bool> killed{false};
    std::vector<std::future<int>> callers;
    for (int t = 0; t < 4; ++t) {
        callers.push_back(std::async(std::launch::async, [&a, &killed] {
            int32_t rc = 0;
            // Goes on until the host was killed and a call has failed. The flag is set after
            // kill() returns, so a caller can see the failure first and simply calls again. Any
            // code other than these two counts as an error.
            while (rc == 0 || !killed.load()) {
                rc = a.set_upload_switch(1);
                if (rc != 0 && rc != DL_ERR_SURROGATE_HOST_ENDED) return 1;
            }
            int wrong = 0;
            // A different function, to show that the code belongs to the dead host and not to the
            // call that noticed it.
            for (int i = 0; i < 3; ++i) wrong += a.set_download_speed_limit(5) != DL_ERR_SURROGATE_HOST_ENDED;
            return wrong;
        }));
    }
    ASSERT_EQ(a.set_upload_switch(1), 0);  // the host runs
    int64_t host = a.host_id();
    // Must come before the kill: kill() takes 0 for the own process group and -1 for every process
    // it may signal, and host_id() gives -1 when there is no host.
    ASSERT_GT(host, 0);
    ASSERT_EQ(kill(static_cast<pid_t>(host), SIGKILL), 0);
    killed = true;
    ASSERT_TRUE(arrives(blocked));
    EXPECT_EQ(blocked.get(), DL_ERR_SURROGATE_HOST_ENDED);
    for (auto& f : callers) {
        ASSERT_TRUE(arrives(f));
        EXPECT_EQ(f.get(), 0);
    }
    char version[64] = {};
    int32_t length = sizeof version;
    // An ordinary call does not bring the host back; that is left to init.
    EXPECT_EQ(a.version(version, &length), DL_ERR_SURROGATE_HOST_ENDED);

    trov_dl_init_param p{"again", nullptr, nullptr, 0};
    EXPECT_EQ(a.init(&p), 0);
    EXPECT_NE(a.host_id(), host);
    // Stop goes first on purpose. The new process starts with an empty set of released ids, so a
    // start made first would block this thread for good.
    EXPECT_EQ(a.stop_task(99), 0);
    EXPECT_EQ(a.start_task(99), 0);
}

// A host that cannot start, or cannot load its engine: every call says why, init tries again.
TEST_P(ChainTest, AHostThatCannotServeSaysWhyUntilInitSucceeds) {
    const Chain& c = chain();
    const std::string other_bitness = GetParam() == 0 ? kChains[1].engine : kChains[0].engine;
    // A library of the right bitness that does load, so the failure comes from bind_engine and not
    // from dlopen. The host reports the same status for both.
    const std::string no_engine_functions =
        GetParam() == 0 ? "/lib/i386-linux-gnu/libm.so.6" : "/lib/x86_64-linux-gnu/libm.so.6";
    struct Failure {
        const char* name;
        int32_t code;
        void (*spoil)(const std::string& folder, const std::string& value);
        std::string value;
    };
    auto write_engine = [](const std::string& folder, const std::string& engine) {
        std::ofstream(folder + "/engine.path", std::ios::trunc) << engine;
    };
    auto remove_host = [](const std::string& folder, const std::string&) {
        ASSERT_EQ(unlink((folder + "/jni_pelorn-host").c_str()), 0);
    };
    // Flips the lowest bit of the byte at offset 1000. Size and permissions stay as they were, so
    // only a look at the content can tell the difference.
    auto alter_host = [](const std::string& folder, const std::string&) {
        FILE* f = fopen((folder + "/jni_pelorn-host").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        fseek(f, 1000, SEEK_SET);
        int b = fgetc(f);
        // Reading moved the position to 1001, and C requires a positioning call between a read and
        // a write on the same stream.
        fseek(f, 1000, SEEK_SET);
        fputc(b ^ 1, f);
        fclose(f);
    };
    const Failure failures[] = {
        {"host missing", DL_ERR_SURROGATE_HOST_UNAVAILABLE, remove_host, ""},
        {"host altered", DL_ERR_SURROGATE_HOST_UNAVAILABLE, alter_host, ""},
        {"no engine file", DL_ERR_SURROGATE_ENGINE_UNLOADABLE, write_engine, "/nonexistent/libpelorn.so"},
        {"engine of the other bitness", DL_ERR_SURROGATE_ENGINE_UNLOADABLE, write_engine, other_bitness},
        {"library without the engine's functions", DL_ERR_SURROGATE_ENGINE_UNLOADABLE, write_engine,
         no_engine_functions},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        std::string path = lay_out_surrogate(c, c.engine);
        std::string folder = path.substr(0, path.rfind('/'));
        // Spoiled before the library is loaded, so its first attempt to start a host already meets
        // the fault.
        f.spoil(folder, f.value);
        Api a = load_api(path);
        char version[64] = {};
        int32_t length = sizeof version;
        EXPECT_EQ(a.version(version, &length), f.code);
        // A second function, and then init, must give the same reason as the first call did.
        EXPECT_EQ(a.set_upload_switch(1), f.code);
        trov_dl_init_param p{"app", nullptr, nullptr, 0};
        EXPECT_EQ(a.init(&p), f.code);
        EXPECT_EQ(a.host_id(), -1);
        // Put right, the next init starts the host.
        std::string good = lay_out_surrogate(c, c.engine);
        std::string good_folder = good.substr(0, good.rfind('/'));
        // Puts back both files that a spoiler may have touched. The library stays as loaded, so it
        // is the same surrogate that recovers; -p keeps the host executable.
        ASSERT_EQ(system(("cp -p '" + good_folder + "/jni_pelorn-host' '" + good_folder + "/engine.path' '" +
                          folder + "/'")
                             .c_str()),
                  0);
        EXPECT_EQ(a.init(&p), 0);
        EXPECT_GT(a.host_id(), 0);
        EXPECT_EQ(a.uninit(), 0);
    }
}

// The host ends with its client's process, also when that is killed.
TEST_P(ChainTest, TheHostEndsWhenItsClientIsKilled) {
    std::string path = lay_out_surrogate(chain(), chain().engine);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t client = fork();
    ASSERT_GE(client, 0);
    if (client == 0) {
        // Loaded after the fork, so that the host is started by the child and has the child as its
        // client.
        Api a = load_api(path);
        char version[64] = {};
        int32_t length = sizeof version;
        int64_t host = a.version(version, &length) == 0 ? a.host_id() : -1;
        // A failure is reported as well, as -1, so the parent does not have to guess from silence.
        if (write(report[1], &host, sizeof host) != sizeof host || host < 0) _exit(1);
        pause();
        _exit(0);
    }
    // With its own writing end still open, the parent would never see the end of the pipe if the
    // child died without a report.
    close(report[1]);
    int64_t host = -1;
    ssize_t got = read(report[0], &host, sizeof host);
    close(report[0]);
    // The client goes whatever it reported: it holds this test's output open.
    ASSERT_EQ(kill(client, SIGKILL), 0);
    ASSERT_EQ(waitpid(client, nullptr, 0), client);
    // Checked only now, after the client is killed and reaped, since a failed assertion leaves the
    // test at once.
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof host));
    ASSERT_GT(host, 0);
    // Gone, or a zombie waiting for the system to reap it.
    auto running = [host] {
        // The file's first three words are the id, the name in brackets and the state letter,
        // which works because the host's name has no space. When the process is gone the file does
        // not open, the reading fails and the result is false.
        std::ifstream stat("/proc/" + std::to_string(host) + "/stat");
        std::string pid, name, state;
        return stat >> pid >> name >> state && state != "Z";
    };
    // Up to 600 * 100 ms, which is the same minute that arrives() allows.
    for (int i = 0; i < 600 && running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(running());
}

// The values are indexes into kChains, and the chain's name becomes the last part of the test's
// name, so a failure shows which host it concerns.
INSTANTIATE_TEST_SUITE_P(Chains, ChainTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& p) { return kChains[p.param].name; });

}  // namespace
