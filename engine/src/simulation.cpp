// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The simulated engine.
//
// Engine codes (the int32_t every trov_dl_* function returns):
//   0  success
//   1  already initialised: trov_dl_init while the engine runs
//   2  not initialised: any call but trov_dl_version before trov_dl_init or after trov_dl_uninit
//   3  invalid argument: a null record, buffer, length or count; a null or empty app id, url, save path
//      or save name
//   4  unknown task id
//   5  unknown info key
//   6  value out of range (setters)
//   7  buffer too small: the value does not fit; the length then holds the size that would fit
//   8  out of memory, or another internal failure
//
// Task state codes (trov_dl_task_state.state_code):
//   0  waiting: started, queued until a download slot is free
//   1  running
//   2  stopped: created and not started yet, or stopped
//   3  finished
//   4  failed: the url's scheme is none of http://, https://, ftp://; task_err_code is then 101
//
// Units: sizes in bytes, speed in bytes per second, the two speed limits in KiB per second (0 means
// no limit). All running tasks share a simulated bandwidth of 16 MiB/s, or the download speed limit
// when that is lower, in equal parts. A task's total size, 32 to 64 MiB, follows from its url, so a
// task alone downloads in 2 to 4 seconds.
//
// Settings: concurrent task count 1..64 (default 5); download and upload speed limits >= 0 (default 0);
// upload switch 0 or 1 (default 1); dynamic link acceleration 0 or 1 (default 0). They return to their
// defaults at every init. Lowering the concurrent count lets running tasks finish; fewer are started.
//
// Traffic counters split every downloaded byte: with dynamic link acceleration 35% origin, 20% p2p,
// 15% p2s, 30% dcdn; without it 55% origin, 25% p2p, 20% p2s, no dcdn. Their sum is always the
// downloaded size.
//
// Lifecycle: uninit stops every waiting or running task. The tasks are kept for the next init only when
// both that uninit's engine and the next init were given save_tasks = 1; otherwise they are dropped.
// Task ids start at 0x1000, grow by one and are never reused within the process.
//
// The engine advances lazily: every call first brings all tasks up to the clock's current time, so
// nothing runs between calls and there is no thread of its own.
#include "simulation.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <mutex>
#endif

namespace pelorn_standin::sim {
namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kAlreadyInitialised = 1;
constexpr int32_t kNotInitialised = 2;
constexpr int32_t kInvalidArgument = 3;
constexpr int32_t kUnknownTask = 4;
constexpr int32_t kUnknownInfoKey = 5;
constexpr int32_t kOutOfRange = 6;
constexpr int32_t kBufferTooSmall = 7;
constexpr int32_t kOutOfMemory = 8;

constexpr uint8_t kWaiting = 0;
constexpr uint8_t kRunning = 1;
constexpr uint8_t kStopped = 2;
constexpr uint8_t kFinished = 3;
constexpr uint8_t kFailed = 4;

constexpr int32_t kErrUnsupportedScheme = 101;

constexpr int64_t kMiB = 1024 * 1024;
constexpr int64_t kBandwidth = 16 * kMiB;
constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kFirstTaskId = 0x1000;
constexpr int32_t kDefaultConcurrent = 5;
constexpr int32_t kMaxConcurrent = 64;
constexpr size_t kLoginBufferSize = 4096;
constexpr char kVersionText[] = "pelorn-standin 1.0.0";

// The engine's lock. MinGW's default (win32) thread model has no std::mutex, so Windows builds use a
// slim reader/writer lock, exclusively.
#if defined(_WIN32)
class EngineLock {
  public:
    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }

  private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};
#else
using EngineLock = std::mutex;
#endif

class LockGuard {
  public:
    explicit LockGuard(EngineLock& lock) : lock_(lock) { lock_.lock(); }
    ~LockGuard() { lock_.unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

  private:
    EngineLock& lock_;
};

// Time in microseconds: the steady clock plus an offset, or a hand-moved reading.
class Clock {
  public:
    int64_t now_us() const { return manual_ ? manual_us_ : steady_us() + offset_us_; }

    void set_manual(bool manual) {
        if (manual == manual_) return;
        const int64_t now = now_us();
        if (manual) {
            manual_us_ = now;
        } else {
            offset_us_ = now - steady_us();
        }
        manual_ = manual;
    }

    void advance_us(int64_t us) {
        if (manual_) {
            manual_us_ += us;
        } else {
            offset_us_ += us;
        }
    }

  private:
    static int64_t steady_us() {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
    }

    bool manual_ = false;
    int64_t manual_us_ = 0;
    int64_t offset_us_ = 0;
};

struct Task {
    std::string url;
    std::string save_path;
    std::string save_name;
    int64_t total_size = 0;
    int64_t downloaded = 0;
    int64_t carry = 0;  // byte-microseconds short of the next whole byte
    uint8_t state = kStopped;
    int32_t err = 0;
    uint64_t queued_at = 0;  // waiting tasks get a slot in this order
    trov_dl_traffic_info traffic{};
};

struct Settings {
    int32_t concurrent = kDefaultConcurrent;
    int32_t download_limit_kib = 0;
    int32_t upload_limit_kib = 0;
    int32_t upload_switch = 1;
    int32_t acceleration = 0;
};

struct Engine {
    EngineLock lock;
    Clock clock;
    bool initialised = false;
    std::string app_id;
    std::string app_version;
    std::string cfg_path;
    bool save_tasks = false;
    Settings settings;
    std::map<int64_t, Task> tasks;
    int64_t next_id = kFirstTaskId;
    uint64_t next_queue_seq = 0;
    int64_t time_us = 0;  // the time up to which every task has advanced
};

// Never destroyed: threads may still call in while the process exits.
Engine& engine() {
    static Engine* const instance = new Engine();
    return *instance;
}

bool is_empty(const char* text) { return text == nullptr || *text == '\0'; }

int64_t size_for_url(const std::string& url) {
    uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (const char c : url) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 1099511628211ULL;
    }
    return 32 * kMiB + static_cast<int64_t>(hash % static_cast<uint64_t>(32 * kMiB));
}

bool scheme_supported(const std::string& url) {
    for (const char* scheme : {"http://", "https://", "ftp://"}) {
        if (url.compare(0, std::strlen(scheme), scheme) == 0) return true;
    }
    return false;
}

int64_t running_count(const Engine& e) {
    int64_t n = 0;
    for (const auto& entry : e.tasks) {
        if (entry.second.state == kRunning) ++n;
    }
    return n;
}

// Bytes per second of each running task.
int64_t task_rate(const Engine& e) {
    const int64_t n = running_count(e);
    if (n == 0) return 0;
    int64_t bandwidth = kBandwidth;
    if (e.settings.download_limit_kib > 0) {
        bandwidth = std::min(bandwidth, static_cast<int64_t>(e.settings.download_limit_kib) * 1024);
    }
    return std::max<int64_t>(bandwidth / n, 1);
}

// Gives free download slots to waiting tasks, first queued first.
void promote(Engine& e) {
    int64_t running = running_count(e);
    while (running < e.settings.concurrent) {
        Task* next = nullptr;
        for (auto& entry : e.tasks) {
            Task& t = entry.second;
            if (t.state == kWaiting && (next == nullptr || t.queued_at < next->queued_at)) next = &t;
        }
        if (next == nullptr) return;
        next->state = kRunning;
        ++running;
    }
}

void count_traffic(trov_dl_traffic_info& traffic, int64_t bytes, bool accelerated) {
    const auto b = static_cast<uint64_t>(bytes);
    const uint64_t dcdn = accelerated ? b * 3 / 10 : 0;
    const uint64_t p2p = accelerated ? b / 5 : b / 4;
    const uint64_t p2s = accelerated ? b * 3 / 20 : b / 5;
    traffic.dcdn_size += dcdn;
    traffic.p2p_size += p2p;
    traffic.p2s_size += p2s;
    traffic.origin_size += b - dcdn - p2p - p2s;
}

// Downloads byte_us / 1e6 bytes (byte_us: bytes per second times microseconds) into a running task.
void download(Engine& e, Task& t, int64_t byte_us) {
    const int64_t acc = t.carry + byte_us;
    int64_t bytes = acc / kMicrosPerSecond;
    t.carry = acc % kMicrosPerSecond;
    const int64_t remaining = t.total_size - t.downloaded;
    if (bytes >= remaining) {
        bytes = remaining;
        t.carry = 0;
    }
    t.downloaded += bytes;
    count_traffic(t.traffic, bytes, e.settings.acceleration != 0);
    if (t.downloaded == t.total_size) t.state = kFinished;
}

// Brings every task up to the clock's current time. Steps from one task's finish to the next, since
// each finish frees a slot and changes every running task's share of the bandwidth.
void advance(Engine& e) {
    const int64_t now = e.clock.now_us();
    int64_t t = e.time_us;
    promote(e);
    while (t < now) {
        const int64_t rate = task_rate(e);
        if (rate == 0) break;
        int64_t step = now - t;
        for (const auto& entry : e.tasks) {
            const Task& task = entry.second;
            if (task.state != kRunning) continue;
            const int64_t need = (task.total_size - task.downloaded) * kMicrosPerSecond - task.carry;
            step = std::min(step, (need + rate - 1) / rate);
        }
        for (auto& entry : e.tasks) {
            if (entry.second.state == kRunning) download(e, entry.second, rate * step);
        }
        t += step;
        promote(e);
    }
    e.time_us = std::max(e.time_us, now);
}

// Locks the engine and, when it is initialised, brings it up to date.
class Session {
  public:
    Session() : e_(engine()), guard_(e_.lock) {
        if (e_.initialised) advance(e_);
    }
    Engine& engine_state() { return e_; }
    bool initialised() const { return e_.initialised; }

  private:
    Engine& e_;
    LockGuard guard_;
};

Task* find_task(Engine& e, int64_t task_id) {
    const auto it = e.tasks.find(task_id);
    return it == e.tasks.end() ? nullptr : &it->second;
}

int32_t list_tasks(int64_t* ids, int32_t* count, bool finished) {
    Session s;
    if (!s.initialised()) return kNotInitialised;
    if (count == nullptr) return kInvalidArgument;
    const int64_t capacity = ids == nullptr ? 0 : std::max<int64_t>(*count, 0);
    int64_t total = 0;
    for (const auto& entry : s.engine_state().tasks) {
        if ((entry.second.state == kFinished) != finished) continue;
        if (total < capacity) ids[total] = entry.first;
        ++total;
    }
    *count = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
    return kOk;
}

int32_t copy_value(const std::string& value, void* area, uint32_t* length) {
    if (value.size() > *length) {
        *length = static_cast<uint32_t>(std::min<size_t>(value.size(), UINT32_MAX));
        return kBufferTooSmall;
    }
    std::memcpy(area, value.data(), value.size());
    *length = static_cast<uint32_t>(value.size());
    return kOk;
}

}  // namespace

int32_t init(const trov_dl_init_param* param) {
    Session s;
    Engine& e = s.engine_state();
    if (e.initialised) return kAlreadyInitialised;
    if (param == nullptr || is_empty(param->app_id)) return kInvalidArgument;
    e.app_id = param->app_id;
    e.app_version = param->app_version == nullptr ? "" : param->app_version;
    e.cfg_path = param->cfg_path == nullptr ? "" : param->cfg_path;
    e.save_tasks = param->save_tasks != 0;
    if (!e.save_tasks) e.tasks.clear();
    e.settings = Settings{};
    e.time_us = e.clock.now_us();
    e.initialised = true;
    return kOk;
}

int32_t uninit() {
    Session s;
    Engine& e = s.engine_state();
    if (!e.initialised) return kNotInitialised;
    for (auto& entry : e.tasks) {
        if (entry.second.state == kWaiting || entry.second.state == kRunning) entry.second.state = kStopped;
    }
    if (!e.save_tasks) e.tasks.clear();
    e.initialised = false;
    return kOk;
}

int32_t login(const char* text, char* buffer) {
    Session s;
    if (!s.initialised()) return kNotInitialised;
    if (buffer == nullptr) return kInvalidArgument;
    const std::string answer = std::string("welcome ") + (text == nullptr ? "guest" : text);
    if (answer.size() >= kLoginBufferSize) return kBufferTooSmall;
    std::memcpy(buffer, answer.c_str(), answer.size() + 1);
    return kOk;
}

int32_t version(char* buffer, int32_t* length) {
    // Answers whether or not the engine is initialised; touches no engine state.
    if (buffer == nullptr || length == nullptr) return kInvalidArgument;
    constexpr auto kNeeded = static_cast<int32_t>(sizeof kVersionText);
    if (*length < kNeeded) {
        *length = kNeeded;
        return kBufferTooSmall;
    }
    std::memcpy(buffer, kVersionText, sizeof kVersionText);
    *length = kNeeded - 1;
    return kOk;
}

int32_t create_p2sp_task(const trov_dl_p2sp_task_param* param, int64_t* task_id) {
    Session s;
    Engine& e = s.engine_state();
    if (!e.initialised) return kNotInitialised;
    if (param == nullptr || task_id == nullptr || is_empty(param->url) || is_empty(param->save_path) ||
        is_empty(param->save_name)) {
        return kInvalidArgument;
    }
    Task task;
    task.url = param->url;
    task.save_path = param->save_path;
    task.save_name = param->save_name;
    task.total_size = size_for_url(task.url);
    const int64_t id = e.next_id;
    e.tasks.emplace(id, std::move(task));
    ++e.next_id;
    *task_id = id;
    return kOk;
}

int32_t start_task(int64_t task_id) {
    Session s;
    Engine& e = s.engine_state();
    if (!e.initialised) return kNotInitialised;
    Task* t = find_task(e, task_id);
    if (t == nullptr) return kUnknownTask;
    if (t->state != kStopped && t->state != kFailed) return kOk;
    if (!scheme_supported(t->url)) {
        t->state = kFailed;
        t->err = kErrUnsupportedScheme;
        return kOk;
    }
    t->state = kWaiting;
    t->err = 0;
    t->queued_at = e.next_queue_seq++;
    promote(e);
    return kOk;
}

int32_t stop_task(int64_t task_id) {
    Session s;
    Engine& e = s.engine_state();
    if (!e.initialised) return kNotInitialised;
    Task* t = find_task(e, task_id);
    if (t == nullptr) return kUnknownTask;
    if (t->state == kWaiting || t->state == kRunning) {
        t->state = kStopped;
        promote(e);
    }
    return kOk;
}

int32_t delete_task(int64_t task_id, int32_t /*flag: nothing lies on disk, so both keep nothing*/) {
    Session s;
    Engine& e = s.engine_state();
    if (!e.initialised) return kNotInitialised;
    if (e.tasks.erase(task_id) == 0) return kUnknownTask;
    promote(e);
    return kOk;
}

int32_t get_task_state(int64_t task_id, trov_dl_task_state* state) {
    Session s;
    Engine& e = s.engine_state();
    if (!e.initialised) return kNotInitialised;
    if (state == nullptr) return kInvalidArgument;
    const Task* t = find_task(e, task_id);
    if (t == nullptr) return kUnknownTask;
    state->speed = t->state == kRunning ? task_rate(e) : 0;
    state->total_size = t->total_size;
    state->downloaded_size = t->downloaded;
    state->state_code = t->state;
    state->task_err_code = t->err;
    state->task_token_err = 0;
    return kOk;
}

int32_t get_unfinished_tasks(int64_t* ids, int32_t* count) { return list_tasks(ids, count, false); }

int32_t get_finished_tasks(int64_t* ids, int32_t* count) { return list_tasks(ids, count, true); }

int32_t get_task_info(int64_t task_id, const char* key, void* area, uint32_t* length) {
    Session s;
    Engine& e = s.engine_state();
    if (!e.initialised) return kNotInitialised;
    if (key == nullptr || area == nullptr || length == nullptr) return kInvalidArgument;
    const Task* t = find_task(e, task_id);
    if (t == nullptr) return kUnknownTask;
    const std::string k = key;
    if (k == "url") return copy_value(t->url, area, length);
    if (k == "save_path") return copy_value(t->save_path, area, length);
    if (k == "save_name") return copy_value(t->save_name, area, length);
    if (k == "traffic") {
        if (*length < sizeof(trov_dl_traffic_info)) {
            *length = sizeof(trov_dl_traffic_info);
            return kBufferTooSmall;
        }
        std::memcpy(area, &t->traffic, sizeof(trov_dl_traffic_info));
        *length = sizeof(trov_dl_traffic_info);
        return kOk;
    }
    return kUnknownInfoKey;
}

int32_t set_concurrent_task_count(int32_t count) {
    Session s;
    Engine& e = s.engine_state();
    if (!e.initialised) return kNotInitialised;
    if (count < 1 || count > kMaxConcurrent) return kOutOfRange;
    e.settings.concurrent = count;
    promote(e);
    return kOk;
}

int32_t set_download_speed_limit(int32_t limit) {
    Session s;
    if (!s.initialised()) return kNotInitialised;
    if (limit < 0) return kOutOfRange;
    s.engine_state().settings.download_limit_kib = limit;
    return kOk;
}

int32_t set_upload_speed_limit(int32_t limit) {
    Session s;
    if (!s.initialised()) return kNotInitialised;
    if (limit < 0) return kOutOfRange;
    s.engine_state().settings.upload_limit_kib = limit;
    return kOk;
}

int32_t set_upload_switch(int32_t value) {
    Session s;
    if (!s.initialised()) return kNotInitialised;
    if (value != 0 && value != 1) return kOutOfRange;
    s.engine_state().settings.upload_switch = value;
    return kOk;
}

int32_t set_dynamic_link_acceleration(int32_t enabled) {
    Session s;
    if (!s.initialised()) return kNotInitialised;
    if (enabled != 0 && enabled != 1) return kOutOfRange;
    s.engine_state().settings.acceleration = enabled;
    return kOk;
}

int32_t out_of_memory_code() { return kOutOfMemory; }

void set_manual_clock(bool manual) {
    Engine& e = engine();
    const LockGuard guard(e.lock);
    e.clock.set_manual(manual);
}

void advance_clock_ms(uint64_t ms) {
    // Capped at about 31 years a call, far from any overflow of the microsecond count.
    constexpr uint64_t kMaxMs = 1000000000000ULL;
    Engine& e = engine();
    const LockGuard guard(e.lock);
    e.clock.advance_us(static_cast<int64_t>(std::min(ms, kMaxMs)) * 1000);
}

}  // namespace pelorn_standin::sim
