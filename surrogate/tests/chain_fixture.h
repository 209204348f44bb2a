// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The engine's functions and test face taken from a library loaded by path, and surrogate folders
// laid out for one test: the surrogate, its host and an engine.path, copied into a folder of its own
// so that each test has a surrogate of its own (its own host, its own start failures).
#ifndef JNI_PELORN_SURROGATE_TESTS_CHAIN_FIXTURE_H
#define JNI_PELORN_SURROGATE_TESTS_CHAIN_FIXTURE_H

#include <stdint.h>

#include <string>

#include "host/engine.h"

// The functions as the host binds them, and the surrogate's test hook.
struct Api : surrogate::Engine {
    int64_t (*host_id)(void);  // surrogates only
};

// Loads the library at `path` (RTLD_LOCAL: the stand-in engine and the surrogates share their names)
// and takes its functions; fails the test when one is missing.
Api load_api(const std::string& path);

// The two chains under test.
struct Chain {
    const char* name;
    const char* surrogate_dir;  // the build's folder of the surrogate and its host
    const char* engine;         // the stand-in engine its host loads
    const char* blocking;       // the concurrency tests' engine of the host's bitness
};
extern const Chain kChains[2];

// A fresh folder <tmp>/<n>/jni_pelorn-surrogate with copies of the chain's surrogate and host and an
// engine.path naming `engine`. Returns the surrogate's path.
std::string lay_out_surrogate(const Chain& chain, const std::string& engine);

#endif
