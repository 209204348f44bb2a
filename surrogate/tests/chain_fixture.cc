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

const Chain kChains[2] = {
    {"i686", SURROGATE_I686_DIR, ENGINE_I686, BLOCKING_I686},
    {"host64", SURROGATE_HOST64_DIR, ENGINE_X64, BLOCKING_X64},
};

namespace {

template <class F>
void take(void* lib, const char* name, F& slot, bool required = true) {
    slot = reinterpret_cast<F>(dlsym(lib, name));
    if (required) {
        EXPECT_NE(slot, nullptr) << name;
    }
}

void copy_file(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    ASSERT_TRUE(in.good() && out.good()) << from;
}

}  // namespace

Api load_api(const std::string& path) {
    Api a{};
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(lib, nullptr) << dlerror();
    if (lib == nullptr) return a;
    take(lib, "trov_dl_init", a.init);
    take(lib, "trov_dl_uninit", a.uninit);
    take(lib, "trov_dl_login", a.login);
    take(lib, "trov_dl_version", a.version);
    take(lib, "trov_dl_create_p2sp_task", a.create_p2sp_task);
    take(lib, "trov_dl_start_task", a.start_task);
    take(lib, "trov_dl_stop_task", a.stop_task);
    take(lib, "trov_dl_delete_task", a.delete_task);
    take(lib, "trov_dl_get_task_state", a.get_task_state);
    take(lib, "trov_dl_get_unfinished_tasks", a.get_unfinished_tasks);
    take(lib, "trov_dl_get_finished_tasks", a.get_finished_tasks);
    take(lib, "trov_dl_get_task_info", a.get_task_info);
    take(lib, "trov_dl_set_concurrent_task_count", a.set_concurrent_task_count);
    take(lib, "trov_dl_set_download_speed_limit", a.set_download_speed_limit);
    take(lib, "trov_dl_set_upload_speed_limit", a.set_upload_speed_limit);
    take(lib, "trov_dl_set_upload_switch", a.set_upload_switch);
    take(lib, "trov_dl_set_dynamic_link_acceleration", a.set_dynamic_link_acceleration);
    take(lib, "trov_fake_begin", a.fake_begin);
    take(lib, "trov_fake_end", a.fake_end);
    take(lib, "trov_fake_set_result", a.fake_set_result);
    take(lib, "trov_fake_set_output_bytes", a.fake_set_output_bytes);
    take(lib, "trov_fake_set_output_length", a.fake_set_output_length);
    take(lib, "trov_fake_set_output_task_id", a.fake_set_output_task_id);
    take(lib, "trov_fake_set_output_state", a.fake_set_output_state);
    take(lib, "trov_fake_set_output_traffic", a.fake_set_output_traffic);
    take(lib, "trov_fake_set_output_ids", a.fake_set_output_ids);
    take(lib, "trov_fake_call_count", a.fake_call_count);
    take(lib, "trov_fake_last_string", a.fake_last_string);
    take(lib, "trov_fake_last_task_id", a.fake_last_task_id);
    take(lib, "trov_fake_last_int", a.fake_last_int);
    take(lib, "trov_fake_last_buffer_null", a.fake_last_buffer_null);
    take(lib, "trov_fake_last_area_zeroed", a.fake_last_area_zeroed);
    take(lib, "jni_pelorn_surrogate_test_host_id", a.host_id, false);
    return a;
}

std::string lay_out_surrogate(const Chain& chain, const std::string& engine) {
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
            if (!path.empty() && system(("rm -rf '" + path + "'").c_str()) != 0) perror(path.c_str());
        }
    } base_folder;
    const std::string& base = base_folder.path;
    std::string dir = base + "/" + std::to_string(counter++);
    std::string folder = dir + "/jni_pelorn-surrogate";
    EXPECT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
    copy_file(std::string(chain.surrogate_dir) + "/libpelorn.so", folder + "/libpelorn.so");
    copy_file(std::string(chain.surrogate_dir) + "/jni_pelorn-host", folder + "/jni_pelorn-host");
    chmod((folder + "/jni_pelorn-host").c_str(), 0755);
    std::ofstream(folder + "/engine.path") << engine;
    return folder + "/libpelorn.so";
}
