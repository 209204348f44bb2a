// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// SHA-256 (FIPS 180-4), for checking the host program before it runs.
#ifndef JNI_PELORN_SURROGATE_CLIENT_SHA256_H
#define JNI_PELORN_SURROGATE_CLIENT_SHA256_H

#include <stddef.h>
#include <stdint.h>

namespace surrogate {

class Sha256 {
  public:
    Sha256();
    void update(const void* data, size_t size);
    void finish(uint8_t digest[32]);

  private:
    void block(const uint8_t* p);
    uint32_t h_[8];
    uint8_t buffer_[64];
    size_t buffered_ = 0;
    uint64_t total_ = 0;
};

}  // namespace surrogate

#endif
