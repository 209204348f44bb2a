// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The surrogate's cost per call, beside the same calls in process:
//   floor        an empty round trip over the channel (a slot, both sides awake or woken)
//   scalar       trov_dl_set_upload_switch, forwarded
//   task state   trov_dl_get_task_state (a 40-byte record each way), forwarded
//   host ended   how long after a kill -9 of the x86-64 host a call in progress returns the surrogate's
//                code (a blocked wait notices within one sleep), and what a later call costs
//   socket pair  for comparison, a byte sent to a child process and back over a socket pair: the
//                round trip of a blocking channel, each side woken by the kernel every time
// through the x86-64 host (no emulator) and, for reference, the i686 host under qemu-i386; and the
// scalar and task-state calls of the x86-64 stand-in engine in process. Prints the median of the rounds
// in wall and CPU time (both processes' CPU: this process's and the host's, from /proc), per call, and
// the load average.
//
// usage: surrogate_roundtrip [CALLS_PER_ROUND]
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pelorn/trov_dl.h"

namespace {

struct Lib {
    int32_t (*set_upload_switch)(int32_t);
    int32_t (*get_task_state)(int64_t, trov_dl_task_state*);
    int32_t (*echo)(void);
    int64_t (*host_id)(void);
};

Lib load(const char* path) {
    void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        fprintf(stderr, "%s\n", dlerror());
        exit(1);
    }
    Lib l;
    l.set_upload_switch = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(h, "trov_dl_set_upload_switch"));
    l.get_task_state =
        reinterpret_cast<int32_t (*)(int64_t, trov_dl_task_state*)>(dlsym(h, "trov_dl_get_task_state"));
    l.echo = reinterpret_cast<int32_t (*)(void)>(dlsym(h, "jni_pelorn_surrogate_test_echo"));
    l.host_id = reinterpret_cast<int64_t (*)(void)>(dlsym(h, "jni_pelorn_surrogate_test_host_id"));
    return l;
}

double seconds(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The host's CPU time so far (utime + stime from /proc/PID/stat), in seconds.
double host_cpu(int64_t pid) {
    if (pid <= 0) return 0;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < line.size()) {
        size_t space = line.find(' ', at);
        if (space == std::string::npos) space = line.size();
        fields.push_back(line.substr(at, space - at));
        at = space + 1;
    }
    if (fields.size() < 13) return 0;
    return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int64_t child_pid = -1;  // the socket pair's other process, while it runs

template <class Call>
void measure(const char* what, const Lib& lib, long calls, Call call) {
    for (long i = 0; i < calls / 10; ++i) call();  // warm-up
    std::vector<double> wall, cpu;
    for (int round = 0; round < 7; ++round) {
        int64_t host = lib.host_id != nullptr ? lib.host_id() : child_pid;
        double w0 = seconds(CLOCK_MONOTONIC), c0 = seconds(CLOCK_PROCESS_CPUTIME_ID), h0 = host_cpu(host);
        for (long i = 0; i < calls; ++i) call();
        double w1 = seconds(CLOCK_MONOTONIC), c1 = seconds(CLOCK_PROCESS_CPUTIME_ID), h1 = host_cpu(host);
        wall.push_back((w1 - w0) / static_cast<double>(calls) * 1e9);
        cpu.push_back((c1 - c0 + h1 - h0) / static_cast<double>(calls) * 1e9);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    printf("%-40s %10.0f ns wall %10.0f ns CPU (both processes)\n", what, wall[3], cpu[3]);
}

}  // namespace

int main(int argc, char** argv) {
    long calls = argc > 1 ? atol(argv[1]) : 20000;
    Lib none{};
    Lib in_process = load(ENGINE_X64);
    Lib host64 = load(SURROGATE_HOST64);
    Lib i686 = load(SURROGATE_I686);
    trov_dl_task_state state;
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    printf("load average before: %.2f %.2f %.2f; %ld calls a round, median of 7 rounds\n", load[0], load[1],
           load[2], calls);
    measure("in process: scalar", in_process, calls, [&] { in_process.set_upload_switch(1); });
    measure("in process: task state", in_process, calls, [&] { in_process.get_task_state(1, &state); });
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 1;
    pid_t child = fork();
    child_pid = child;
    if (child == 0) {
        close(pair[0]);
        char b;
        while (read(pair[1], &b, 1) == 1 && write(pair[1], &b, 1) == 1) {
        }
        _exit(0);
    }
    close(pair[1]);
    measure("socket pair to a child process", none, calls, [&] {
        char b = 1;
        if (write(pair[0], &b, 1) != 1 || read(pair[0], &b, 1) != 1) exit(1);
    });
    close(pair[0]);
    waitpid(child, nullptr, 0);
    child_pid = -1;
    measure("x86-64 host: floor (empty round trip)", host64, calls, [&] { host64.echo(); });
    measure("x86-64 host: scalar", host64, calls, [&] { host64.set_upload_switch(1); });
    measure("x86-64 host: task state", host64, calls, [&] { host64.get_task_state(1, &state); });
    measure("i686 host under qemu-i386: floor", i686, calls / 10, [&] { i686.echo(); });
    measure("i686 host under qemu-i386: task state", i686, calls / 10,
            [&] { i686.get_task_state(1, &state); });
    // Last: the x86-64 host killed while a thread calls in a loop.
    std::atomic<double> ended_at{0};
    std::thread caller([&] {
        while (host64.set_upload_switch(1) != 9602) {
        }
        ended_at = seconds(CLOCK_MONOTONIC);
    });
    usleep(100000);
    double killed_at = seconds(CLOCK_MONOTONIC);
    kill(static_cast<pid_t>(host64.host_id()), SIGKILL);
    caller.join();
    printf("%-40s %10.1f ms after kill -9\n", "x86-64 host ended: a call returns 9602",
           (ended_at - killed_at) * 1e3);
    measure("x86-64 host ended: a later call", none, calls, [&] { host64.set_upload_switch(1); });

    getloadavg(load, 3);
    printf("load average after: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
