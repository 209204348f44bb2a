// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#include "chain_fixture.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

// Gives the tests their two chains and the means to run them: lay_out_surrogate copies a chain's
// files into a fresh folder and returns a path, which load_api turns into a table of functions.
// The order counts, since the tests use 0 and 1 as indexes into this array.
const Chain kChains[2] = {
    {"i686", SURROGATE_I686_DIR, ENGINE_I686, BLOCKING_I686},
    {"host64", SURROGATE_HOST64_DIR, ENGINE_X64, BLOCKING_X64},
};

namespace {

void* lookup(void* library, const char* name) { return dlsym(library, name); }

void copy_file(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    // Returns from this helper only: the failure is recorded and the caller goes on. An empty
    // source fails as well, because inserting no characters sets the output's failbit.
    ASSERT_TRUE(in.good() && out.good()) << from;
}

}  // namespace

Api load_api(const std::string& path) {
    // Zeroed, so a library that does not load yields a table of null pointers along with the
    // recorded failure.
    Api a{};
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(lib, nullptr) << dlerror();
    if (lib == nullptr) return a;
    EXPECT_TRUE(surrogate::bind_engine(lib, &lookup, a)) << path;
    // Asked for separately because bind_engine accepts a library without a test face and fills in
    // functions that do nothing.
    EXPECT_NE(dlsym(lib, "trov_fake_begin"), nullptr) << path;
    // Null when the library has no such function, so call it only on surrogates.
    a.host_id = reinterpret_cast<int64_t (*)(void)>(dlsym(lib, "jni_pelorn_surrogate_test_host_id"));
    return a;
}

std::string lay_out_surrogate(const Chain& chain, const std::string& engine) {
    // Atomic, so that concurrent callers still get different folder numbers.
    static std::atomic<int> counter{0};
    // Removed with everything in it when the test program ends.
    static const struct Base {
        std::string path;
        Base() {
            char pattern[] = "/tmp/surrogate-chain.XXXXXX";
            const char* made = mkdtemp(pattern);
            path = made != nullptr ? made : "";
        }
        ~Base() {
            // The path is empty when mkdtemp failed, and then there is nothing to remove.
            if (!path.empty() && system(("rm -rf '" + path + "'").c_str()) != 0) perror(path.c_str());
        }
    } base_folder;
    const std::string& base = base_folder.path;
    std::string dir = base + "/" + std::to_string(counter++);
    std::string folder = dir + "/jni_pelorn-surrogate";
    EXPECT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
    copy_file(std::string(chain.surrogate_dir) + "/libpelorn.so", folder + "/libpelorn.so");
    copy_file(std::string(chain.surrogate_dir) + "/jni_pelorn-host", folder + "/jni_pelorn-host");
    // A file written through a stream is not executable, and the host has to be started as a
    // program.
    chmod((folder + "/jni_pelorn-host").c_str(), 0755);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // path is returned.
    std::ofstream(folder + "/engine.path") << engine;
    return folder + "/libpelorn.so";
}
