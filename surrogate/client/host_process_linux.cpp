// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The host on Linux. The program is opened once, hashed from that open file and run from it
// (/proc/self/fd/N in the new process), so no other file can take its place in between. The region is
// a memfd and the control channel a socket pair, both close-on-exec except in the host, where they
// are its descriptors 4 and 5. The host ends when its end of the socket reports the client's end
// closed; the client learns the host's end from the same socket.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "client/host_process.h"
#include "client/sha256.h"
#include "jni_pelorn/surrogate_codes.h"

extern char** environ;

namespace surrogate {
namespace {

constexpr char kEngineFile[] = "libpelorn.so";
constexpr int kProgramFd = 3;
constexpr int kSocketFd = 4;
constexpr int kRegionFd = 5;
// How long a starting host may take to load the engine (an emulated host reads it slowly).
constexpr int kStartTimeoutMs = 60000;

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

bool read_file(const std::string& path, std::string& out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    close(fd);
    return n == 0;
}

bool digest_matches(int fd) {
    Sha256 sha;
    uint8_t buffer[65536];
    off_t at = 0;
    for (;;) {
        ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n < 0) return false;
        if (n == 0) break;
        sha.update(buffer, static_cast<size_t>(n));
        at += n;
    }
    uint8_t digest[32];
    sha.finish(digest);
    return memcmp(digest, kHostIdentity.digest, sizeof digest) == 0;
}

// A copy of fd at 10 or above (close-on-exec), so that placing the three at 3, 4 and 5 in the new
// process overwrites none of them.
int lift(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 10); }

void close_if_open(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

bool locate(Location& out) {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&locate), &info) == 0 || info.dli_fname == nullptr) return false;
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) == nullptr) return false;
    std::string folder = folder_of(resolved);
    out.host_program = folder + "/" + kHostIdentity.program;
    if (read_file(folder + "/engine.path", out.engine)) {
        while (!out.engine.empty() && (out.engine.back() == '\n' || out.engine.back() == '\r'))
            out.engine.pop_back();
    } else {
        out.engine = folder_of(folder) + "/" + kEngineFile;
    }
    return true;
}

int32_t HostProcess::start(const Location& where) {
    if (where.engine.size() >= kEnginePathMax) return DL_ERR_SURROGATE_ENGINE_UNLOADABLE;
    int program = open(where.host_program.c_str(), O_RDONLY | O_CLOEXEC);
    if (program < 0) return DL_ERR_SURROGATE_HOST_UNAVAILABLE;
    int sockets[2] = {-1, -1};
    int memfd = -1;
    int lifted[3] = {-1, -1, -1};
    int32_t result = DL_ERR_SURROGATE_HOST_UNAVAILABLE;
    void* mapped = MAP_FAILED;
    do {
        if (!digest_matches(program)) break;
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) break;
        memfd = static_cast<int>(syscall(SYS_memfd_create, "jni_pelorn-channel", 1u /* MFD_CLOEXEC */));
        if (memfd < 0 || ftruncate(memfd, static_cast<off_t>(kRegionSize)) != 0) break;
        mapped = mmap(nullptr, kRegionSize, PROT_READ | PROT_WRITE, MAP_SHARED, memfd, 0);
        if (mapped == MAP_FAILED) break;
        Region* region = static_cast<Region*>(mapped);
        region->header.magic = kRegionMagic;
        region->header.slot_count = kSlotCount;
        region->header.slot_size = static_cast<uint32_t>(sizeof(SlotShared));
        region->header.engine_path_length = static_cast<uint32_t>(where.engine.size());
        memcpy(region->header.engine_path, where.engine.data(), where.engine.size());

        lifted[0] = lift(program);
        lifted[1] = lift(sockets[1]);
        lifted[2] = lift(memfd);
        if (lifted[0] < 0 || lifted[1] < 0 || lifted[2] < 0) break;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, lifted[0], kProgramFd);
        posix_spawn_file_actions_adddup2(&actions, lifted[1], kSocketFd);
        posix_spawn_file_actions_adddup2(&actions, lifted[2], kRegionFd);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // Nothing else of the client's reaches the host, not even what it left open across exec.
        posix_spawn_file_actions_addclosefrom_np(&actions, kRegionFd + 1);
#endif
        std::string self = "/proc/self/fd/" + std::to_string(kProgramFd);
        std::string socket_arg = std::to_string(kSocketFd);
        std::string region_arg = std::to_string(kRegionFd);
        const char* runner = kHostIdentity.runner;
        char* argv[5];
        int argc = 0;
        if (runner != nullptr) argv[argc++] = const_cast<char*>(runner);
        argv[argc++] = const_cast<char*>(self.c_str());
        argv[argc++] = const_cast<char*>(socket_arg.c_str());
        argv[argc++] = const_cast<char*>(region_arg.c_str());
        argv[argc] = nullptr;
        pid_t pid = -1;
        int spawned =
            posix_spawn(&pid, runner != nullptr ? runner : self.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) break;
        pid_ = pid;
        socket_ = sockets[0];
        sockets[0] = -1;
        region_ = region;

        // The host's first byte: whether it loaded the engine. End of file: it never got that far.
        struct pollfd p = {socket_, POLLIN, 0};
        int ready;
        do {
            ready = poll(&p, 1, kStartTimeoutMs);
        } while (ready < 0 && errno == EINTR);
        uint8_t status = 0;
        ssize_t got = ready > 0 ? recv(socket_, &status, 1, 0) : -1;
        if (got == 1 && status == 1) {
            result = 0;
        } else {
            result = got == 1 ? DL_ERR_SURROGATE_ENGINE_UNLOADABLE : DL_ERR_SURROGATE_HOST_UNAVAILABLE;
            if (got != 1) kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            close_if_open(socket_);
            region_ = nullptr;
        }
    } while (false);
    for (int& fd : lifted) close_if_open(fd);
    close_if_open(sockets[0]);
    close_if_open(sockets[1]);
    close_if_open(memfd);
    close(program);
    if (result != 0 && mapped != MAP_FAILED) munmap(mapped, kRegionSize);
    return result;
}

bool HostProcess::ended() {
    if (socket_ < 0) return true;
    struct pollfd p = {socket_, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLIN)) != 0;
}

void HostProcess::reap() {
    // It is gone or going (its end of the socket closed as it exited).
    for (int i = 0; i < 100 && pid_ > 0; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) != 0) {
            pid_ = -1;
            break;
        }
        struct timespec pause = {0, 2000000};
        nanosleep(&pause, nullptr);
    }
}

bool HostProcess::open_slot(uint32_t index, Doorbell&, Doorbell&) {
    return send(socket_, &index, sizeof index, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof index);
}

int64_t HostProcess::id() const { return pid_; }

}  // namespace surrogate
