// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The host on Linux: jni_pelorn-host SOCKET MEMFD, both inherited from the surrogate. Loads the engine
// named in the shared region, reports whether it could, then starts a thread for each slot the client
// opens (a slot index, u32, on the socket). Ends when the socket closes: the client's process ended.
#include <dlfcn.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "channel/layout.h"
#include "host/engine.h"
#include "host/serve.h"

namespace {

using surrogate::Doorbell;
using surrogate::Engine;
using surrogate::Region;

Engine g_engine;

void* lookup(void* library, const char* name) { return dlsym(library, name); }

void* serve(void* slot) {
    surrogate::serve_slot(static_cast<surrogate::SlotShared*>(slot), g_engine, Doorbell{}, Doorbell{});
    return nullptr;
}

bool read_all(int fd, void* p, size_t n) {
    uint8_t* b = static_cast<uint8_t*>(p);
    while (n != 0) {
        ssize_t got = read(fd, b, n);
        if (got <= 0) return false;
        b += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    int sock = atoi(argv[1]);
    int memfd = atoi(argv[2]);
    struct stat st;
    if (fstat(memfd, &st) != 0 || static_cast<size_t>(st.st_size) < surrogate::kRegionSize) return 3;
    void* mapped = mmap(nullptr, surrogate::kRegionSize, PROT_READ | PROT_WRITE, MAP_SHARED, memfd, 0);
    if (mapped == MAP_FAILED) return 3;
    close(memfd);
    Region* region = static_cast<Region*>(mapped);
    if (region->header.magic != surrogate::kRegionMagic ||
        region->header.slot_count != surrogate::kSlotCount ||
        region->header.engine_path_length >= surrogate::kEnginePathMax) {
        return 3;
    }

    std::string path(reinterpret_cast<const char*>(region->header.engine_path),
                     region->header.engine_path_length);
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    bool loaded = library != nullptr && surrogate::bind_engine(library, &lookup, g_engine);
    surrogate::shared_store(&region->header.host_status,
                            loaded ? surrogate::kHostReady : surrogate::kHostEngineUnloadable);
    uint8_t status = loaded ? 1 : 0;
    if (write(sock, &status, 1) != 1 || !loaded) return 0;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 2u << 20);
    uint32_t index;
    while (read_all(sock, &index, sizeof index)) {
        if (index >= surrogate::kSlotCount) break;
        pthread_t thread;
        if (pthread_create(&thread, &attr, &serve, &region->slots[index]) != 0) break;
    }
    // The client is gone (or asked for the impossible): the engine's threads end with the process.
    _exit(0);
}
