#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Proof under faults, bad input and load.
#
#   scripts/test-hardening.sh               the CI run (about 10 minutes on two cores), both of:
#   scripts/test-hardening.sh --sanitizers  the sanitizer build (preset asan: clang-14, AddressSanitizer,
#       UndefinedBehaviorSanitizer, LeakSanitizer) of the bridge, the stand-in engine and the native
#       tests, and ctest over it: the native and engine tests, and each fuzz target for a fixed number
#       of runs over its checked-in seeds (tests fuzz_*);
#   scripts/test-hardening.sh --valgrind    the developer build's native and engine test binaries under
#       valgrind memcheck, the two side by side, their outputs printed whole, one after the other.
#     scripts/test.sh runs the two as layers of their own. The JVM soak's short run is a test of the
#     developer build (jvm_soak_short, ctest --preset dev).
#
#   scripts/test-hardening.sh --long-fuzz [RUNS [TARGET...]]
#       each fuzz target (or each TARGET named) for RUNS executions (default 10000000) from its seeds, one target after the
#       other, shared among JNI_PELORN_JOBS libFuzzer processes, in the -O2 sanitizer build (preset
#       fuzz-long, same sanitizers as asan) under build/fuzz-long/runs/<target>; a finding stops it
#       and is kept there under artifacts/.
#
#   scripts/test-hardening.sh --long-soak [CALLS]
#       the JVM soak with CALLS entry-point calls (default 20000000) across 8 threads, under
#       -Xcheck:jni, with resident memory allowed to grow by less than 8 MiB after warm-up.
#
# JNI_PELORN_JOBS sets the build's parallel jobs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JNI_PELORN_JOBS:-2}

asan_build() {
  cmake --preset asan
  cmake --build --preset asan -j "$jobs"
}

valgrind_run() {
  # Errors and leaks (definite, indirect, possible) fail the run.
  valgrind --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible \
    --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes --quiet "$@" --gtest_brief=1
  echo "valgrind: $1: no error, no leak"
}

sanitizers() {
  echo "=== sanitizers: build (preset asan)"
  asan_build
  echo "=== sanitizers: native and engine tests, fuzz targets' short runs"
  ctest --preset asan -j "$jobs"
}

# Each test binary under valgrind, side by side (each runs on one core), into a log of its own that is
# printed whole when all have ended; any failure fails the run.
valgrind_all() {
  echo "=== valgrind memcheck: native and engine tests of the developer build"
  cmake --preset dev
  cmake --build --preset dev -j "$jobs" --target jni_pelorn_native_tests pelorn_engine_tests
  local logs binary status=0
  logs=$(mktemp -d)
  local binaries=(build/dev/bin/jni_pelorn_native_tests build/dev/bin/pelorn_engine_tests) pids=()
  for binary in "${binaries[@]}"; do
    valgrind_run "$binary" >"$logs/${binary##*/}.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!binaries[@]}"; do
    wait "${pids[$i]}" || status=1
    cat "$logs/${binaries[$i]##*/}.log"
  done
  rm -rf "$logs"
  return "$status"
}

case "${1:-}" in
  "")
    sanitizers
    valgrind_all
    echo "=== hardening: all passed"
    ;;
  --sanitizers) sanitizers ;;
  --valgrind) valgrind_all ;;
  --long-fuzz)
    runs=${2:-10000000}
    targets=("${@:3}")
    [ "${#targets[@]}" -gt 0 ] || targets=(fuzz_task_info fuzz_modified_utf8)
    cmake --preset fuzz-long
    cmake --build --preset fuzz-long -j "$jobs" --target fuzz_task_info fuzz_modified_utf8
    out=$PWD/build/fuzz-long/runs
    mkdir -p "$out"
    for target in "${targets[@]}"; do
      log=$out/$target.log
      echo "=== $target: $runs runs in $jobs processes (progress in $out/$target/fuzz-*.log)"
      status=0
      # Each process makes its share of the runs; they share one corpus.
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        sh tests/fuzz/run-fuzz.sh "$PWD/build/fuzz-long/bin/$target" "$out/$target" \
          "$PWD/tests/fuzz/corpus/$target" -runs=$(((runs + jobs - 1) / jobs)) -jobs="$jobs" \
          -workers="$jobs" -max_len=512 -seed=0 >"$log" 2>&1 || status=$?
      grep -hE '^#[0-9]+ +DONE|^stat::(number_of_executed_units|average_exec_per_sec)|FINDING|ERROR|SUMMARY' \
        "$out/$target"/fuzz-*.log || true
      [ "$status" -eq 0 ] && ! grep -qE 'ERROR|SUMMARY' "$out/$target"/fuzz-*.log ||
        { echo "=== $target failed: see $log and $out/$target/fuzz-*.log" >&2; exit 1; }
    done
    ;;
  --long-soak)
    calls=${2:-20000000}
    cmake --preset dev
    cmake --build --preset dev -j "$jobs" --target jvm_soak
    sh java/run-jvm-tests.sh build/dev/java/soak/soak-long.log \
      sh build/dev/java/soak/run-soak.sh --calls "$calls" --max-rss-growth-mib 8
    ;;
  *)
    sed -n '2,27p' "$0" >&2
    exit 2
    ;;
esac
