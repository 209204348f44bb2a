#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Checks the Linux surrogate: SONAME libpelorn.so (the engine's, so that the bridge binds to it),
# exactly the expected functions exported, bound at load time (BIND_NOW), never unloaded (NODELETE: its
# threads' exit hooks must stay valid), no RUNPATH.
# usage: check_linux_surrogate.sh LIBRARY EXPECTED_EXPORTS
set -u
lib=$1; expected=$2
fail=0
err() { echo "FAIL: $*"; fail=1; }

dyn=$(readelf -dW "$lib") || { echo "FAIL: readelf cannot read $lib"; exit 1; }
soname=$(sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p' <<<"$dyn")
[ "$soname" = libpelorn.so ] || err "SONAME is '$soname', expected libpelorn.so"
grep -qE '\((RUNPATH|RPATH)\)' <<<"$dyn" && err "has a run path: $(grep -E '\((RUNPATH|RPATH)\)' <<<"$dyn")"
grep -qE '\(FLAGS\).*BIND_NOW|\(BIND_NOW\)' <<<"$dyn" || err "not bound at load time (BIND_NOW)"
grep -qE '\(FLAGS_1\).*NODELETE' <<<"$dyn" || err "may be unloaded (no NODELETE)"
exports=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRVW]$/ {print $3}' | sort)
diff <(sort "$expected") <(printf '%s\n' "$exports") >/dev/null ||
  { err "exports differ (< expected, > actual):"; diff <(sort "$expected") <(printf '%s\n' "$exports"); }
[ $fail = 0 ] && echo "ok: $lib: SONAME $soname, $(grep -c . <<<"$exports") exports"
exit $fail
