// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The host process as the surrogate sees it (platform): found beside the surrogate, checked, started
// with the shared region and a control channel that only it inherits, told which slots to serve, and
// watched for its end.
#ifndef JNI_PELORN_SURROGATE_CLIENT_HOST_PROCESS_H
#define JNI_PELORN_SURROGATE_CLIENT_HOST_PROCESS_H

#include <stdint.h>

#include <string>

#include "channel/doorbell.h"
#include "channel/layout.h"

namespace surrogate {

// What a surrogate is built with (a file generated per build, from the host program it ships with).
struct HostIdentity {
    const char* program;  // the host program's file name, in the surrogate's folder
    uint8_t digest[32];   // its SHA-256
    const char* runner;   // a program that runs it (an emulator), or null to run it directly
};
extern const HostIdentity kHostIdentity;

// Where the host program and the engine are: the surrogate's folder holds the host; the engine is the
// file named in engine.path there (UTF-8), else the engine's file name in the folder above.
struct Location {
    std::string host_program;
    std::string engine;
};
bool locate(Location& out);

class HostProcess {
  public:
    HostProcess() = default;
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // 0, or DL_ERR_SURROGATE_HOST_UNAVAILABLE or DL_ERR_SURROGATE_ENGINE_UNLOADABLE (then nothing
    // is left running).
    int32_t start(const Location& where);
    Region* region() const { return region_; }
    // Without waiting: true once the host has ended.
    bool ended();
    // Once it has ended, from one thread: lets the system forget it.
    void reap();
    // Has the host serve slot `index` with a thread of its own; sets the slot's doorbells.
    bool open_slot(uint32_t index, Doorbell& client, Doorbell& host);
    // The host's process id.
    int64_t id() const;

  private:
    Region* region_ = nullptr;
#if defined(_WIN32)
    void* process_ = nullptr;
    void* control_ = nullptr;  // the pipe's writing end
    void* events_[kSlotCount][2] = {};
    uint32_t remote_events_[kSlotCount][2] = {};
    uint32_t process_id_ = 0;
#else
    int socket_ = -1;
    int pid_ = -1;
#endif
};

}  // namespace surrogate

#endif
