// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The host's side of a call description (channel/calls.h): reads the arguments into memory of its
// own and points them there, calls the engine, and writes the result and every output area back.
#ifndef JNI_PELORN_SURROGATE_HOST_UNPACK_H
#define JNI_PELORN_SURROGATE_HOST_UNPACK_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <list>
#include <vector>

#include "channel/wire.h"
#include "jni_pelorn/surrogate_codes.h"

namespace surrogate {

template <class Engine>
class Unpack {
  public:
    Unpack(Reader& in, const Engine& engine, std::vector<uint8_t>& response)
        : in_(in), engine_(engine), response_(response) {}

    void begin(FunctionId) {}
    template <class T>
    void number(T& v) {
        v = in_.number<T>();
    }
    template <class T>
    bool record(const T*& p, T& copy) {
        bool present = in_.number<uint8_t>() != 0;
        p = present ? &copy : nullptr;
        return present;
    }
    void str(const char*& s) {
        s = nullptr;
        if (in_.number<uint8_t>() == 0) return;
        uint32_t n = in_.number<uint32_t>();
        const uint8_t* bytes = in_.take(n);
        if (bytes == nullptr) return;
        std::vector<uint8_t>& copy = keep(n, 1);  // and its NUL
        memcpy(copy.data(), bytes, n);
        s = reinterpret_cast<const char*>(copy.data());
    }
    // An area the engine may write: the caller's bytes, and some zeros after them so that an engine
    // that writes past what it was given harms nothing of the host's.
    template <class T>
    void inout(T*& p, size_t n) {
        p = static_cast<T*>(area(n, true));
    }
    template <class T>
    void in(const T*& p, size_t& n) {
        n = 0;
        p = static_cast<const T*>(area(n, false));
    }

    template <class F>
    int64_t call(F&& engine_call) {
        response_.clear();
        Writer out(response_);
        if (in_.short_read() || in_.left() != 0 || bad_) {
            out.number<int64_t>(DL_ERR_SURROGATE_HOST_ENDED);  // not a request of ours; the client gives up
            return DL_ERR_SURROGATE_HOST_ENDED;
        }
        int64_t result = engine_call(engine_);
        out.number(result);
        for (const std::vector<uint8_t>* o : outputs_) out.bytes(o->data(), o->size() - kGuard);
        return result;
    }

    // A request of no function: an empty response, which the client takes for a broken channel.
    void reject() { response_.clear(); }

  private:
    static constexpr size_t kGuard = 64;

    std::vector<uint8_t>& keep(size_t n, size_t extra) {
        kept_.emplace_back(n + extra, uint8_t{0});
        return kept_.back();
    }
    // For an in/out area `expected` is the size both sides worked out; for an input area it is set
    // from the request.
    void* area(size_t& expected, bool output) {
        if (in_.number<uint8_t>() == 0) return nullptr;
        uint64_t n = in_.number<uint64_t>();
        if (output ? n != expected : n > in_.left()) {
            bad_ = true;
            return nullptr;
        }
        size_t size = static_cast<size_t>(n);
        const uint8_t* bytes = in_.take(size);
        if (bytes == nullptr) return nullptr;
        std::vector<uint8_t>& copy = keep(size, kGuard);
        if (size != 0) memcpy(copy.data(), bytes, size);
        if (output) outputs_.push_back(&copy);
        expected = size;
        return copy.data();
    }

    Reader& in_;
    const Engine& engine_;
    std::vector<uint8_t>& response_;
    std::list<std::vector<uint8_t>> kept_;
    std::vector<const std::vector<uint8_t>*> outputs_;
    bool bad_ = false;
};

}  // namespace surrogate

#endif
