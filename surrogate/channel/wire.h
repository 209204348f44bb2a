// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The messages of a slot. A request is the function's id (u32) and its arguments in the order its
// description (calls.h) gives them; the response is the result (i64) and then every output area the
// request carried, whole, in the same order. Numbers are in the machine's byte order (both sides are
// x86). An argument is written as:
//   a number                 its bytes (int32, int64, uint32, uint8; sizes always as u64)
//   a string                 u8 1 and u32 length and its bytes up to its NUL; or u8 0 for null
//   an area (in or in/out)   u8 1 and u64 size and its bytes as the caller holds them; or u8 0 for null
//   a record with pointers   u8 1 and then its fields, one by one; or u8 0 for null
#ifndef JNI_PELORN_SURROGATE_CHANNEL_WIRE_H
#define JNI_PELORN_SURROGATE_CHANNEL_WIRE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

namespace surrogate {

enum FunctionId : uint32_t {
    kInit = 0,
    kUninit,
    kLogin,
    kVersion,
    kCreateP2spTask,
    kStartTask,
    kStopTask,
    kDeleteTask,
    kGetTaskState,
    kGetUnfinishedTasks,
    kGetFinishedTasks,
    kGetTaskInfo,
    kSetConcurrentTaskCount,
    kSetDownloadSpeedLimit,
    kSetUploadSpeedLimit,
    kSetUploadSwitch,
    kSetDynamicLinkAcceleration,
    // The stand-in engine's test face, forwarded by the surrogate's test builds only.
    kFakeBegin = 64,
    kFakeEnd,
    kFakeSetResult,
    kFakeSetOutputBytes,
    kFakeSetOutputLength,
    kFakeSetOutputTaskId,
    kFakeSetOutputState,
    kFakeSetOutputTraffic,
    kFakeSetOutputIds,
    kFakeCallCount,
    kFakeLastString,
    kFakeLastTaskId,
    kFakeLastInt,
    kFakeLastBufferNull,
    kFakeLastAreaZeroed,
    kFakeSimManualClock,
    kFakeSimAdvanceMs,
    // Not a function: the calling thread is done with the slot; the host's thread for it ends.
    kCloseSlot = 255,
    // Not a function: an empty round trip, for measuring the channel alone.
    kEcho = 254,
};

class Writer {
  public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
    void bytes(const void* p, size_t n) {
        if (n == 0) return;
        size_t at = out_.size();
        out_.resize(at + n);
        memcpy(out_.data() + at, p, n);
    }
    template <class T>
    void number(T v) {
        bytes(&v, sizeof v);
    }

  private:
    std::vector<uint8_t>& out_;
};

// Reads what a Writer wrote; past the end it reads zeros and remembers that the message was short.
class Reader {
  public:
    Reader(const uint8_t* p, size_t n) : p_(p), left_(n) {}
    const uint8_t* take(size_t n) {
        if (n > left_) {
            short_ = true;
            left_ = 0;
            return nullptr;
        }
        const uint8_t* at = p_;
        p_ += n;
        left_ -= n;
        return at;
    }
    template <class T>
    T number() {
        T v{};
        const uint8_t* at = take(sizeof v);
        if (at != nullptr) memcpy(&v, at, sizeof v);
        return v;
    }
    bool short_read() const { return short_; }
    size_t left() const { return left_; }

  private:
    const uint8_t* p_;
    size_t left_;
    bool short_ = false;
};

}  // namespace surrogate

#endif
