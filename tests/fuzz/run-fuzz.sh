#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Runs one libFuzzer target over its checked-in seeds without touching them: inputs it finds go into
# WORKDIR/corpus (emptied first), a failing input into WORKDIR/artifacts. Fails when the target
# reports a finding.
#
# usage: run-fuzz.sh TARGET WORKDIR SEED_DIR [LIBFUZZER_OPTION...]
#   e.g. run-fuzz.sh build/asan/bin/fuzz_task_info build/fuzz/task_info tests/fuzz/corpus/fuzz_task_info -runs=200000
set -u
if [ "$#" -lt 3 ]; then
    echo "usage: $0 TARGET WORKDIR SEED_DIR [LIBFUZZER_OPTION...]" >&2
    exit 2
fi
target=$1 work=$2 seeds=$3
shift 3
[ -d "$seeds" ] || { echo "run-fuzz: no seed folder $seeds" >&2; exit 2; }
rm -rf "$work/corpus" "$work/artifacts"
mkdir -p "$work/corpus" "$work/artifacts"
cd "$work" || exit 2

"$target" -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$@" "$work/corpus" "$seeds"
status=$?
if [ "$status" -ne 0 ]; then
    echo "run-fuzz: $target failed with status $status; the input that failed:" >&2
    ls -l "$work/artifacts" >&2
fi
exit "$status"
