// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The client's side of a call description (channel/calls.h): writes the request, makes the round
// trip on the calling thread's slot, then copies the result's output areas into the caller's memory.
#ifndef JNI_PELORN_SURROGATE_CLIENT_PACK_H
#define JNI_PELORN_SURROGATE_CLIENT_PACK_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "channel/endpoint.h"
#include "channel/wire.h"
#include "jni_pelorn/surrogate_codes.h"

namespace surrogate {

class Pack {
  public:
    Pack(Endpoint& endpoint, std::vector<uint8_t>& request, std::vector<uint8_t>& response)
        : endpoint_(endpoint), request_(request), response_(response), out_(request) {}

    void begin(FunctionId id) {
        request_.clear();
        outputs_.clear();
        out_.number(static_cast<uint32_t>(id));
    }
    template <class T>
    void number(T v) {
        out_.number(v);
    }
    template <class T>
    bool record(const T* p, T& copy) {
        out_.number<uint8_t>(p != nullptr);
        if (p != nullptr) copy = *p;
        return p != nullptr;
    }
    void str(const char* s) {
        out_.number<uint8_t>(s != nullptr);
        if (s == nullptr) return;
        size_t n = strlen(s);
        out_.number(static_cast<uint32_t>(n));
        out_.bytes(s, n);
    }
    template <class T>
    void inout(T* p, size_t n) {
        in(p, n);
        if (p != nullptr) outputs_.push_back({p, n});
    }
    template <class T>
    void in(const T* p, size_t n) {
        out_.number<uint8_t>(p != nullptr);
        if (p == nullptr) return;
        out_.number(static_cast<uint64_t>(n));
        out_.bytes(p, n);
    }

    // The round trip. The host's result, or DL_ERR_SURROGATE_HOST_ENDED when the channel broke (then
    // nothing of the caller's was written).
    template <class F>
    int64_t call(F&&) {
        broken_ = !endpoint_.send(request_.data(), request_.size()) || !endpoint_.receive(response_);
        if (broken_) return DL_ERR_SURROGATE_HOST_ENDED;
        size_t expected = sizeof(int64_t);
        for (const Output& o : outputs_) expected += o.size;
        if (response_.size() != expected) {
            broken_ = true;
            return DL_ERR_SURROGATE_HOST_ENDED;
        }
        Reader in(response_.data(), response_.size());
        int64_t result = in.number<int64_t>();
        for (const Output& o : outputs_) {
            if (o.size != 0) memcpy(o.to, in.take(o.size), o.size);
        }
        return result;
    }

    bool broken() const { return broken_; }

  private:
    struct Output {
        void* to;
        size_t size;
    };
    Endpoint& endpoint_;
    std::vector<uint8_t>& request_;
    std::vector<uint8_t>& response_;
    Writer out_;
    std::vector<Output> outputs_;
    bool broken_ = false;
};

}  // namespace surrogate

#endif
