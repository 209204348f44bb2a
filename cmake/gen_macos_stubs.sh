#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Writes text stubs (.tbd, version 4) of the libraries a macOS library cross-built here links against,
# listing the symbols its objects use: libSystem (C library, with dyld_stub_binder), libc++ (C++
# runtime and ABI), @rpath/libpelorn.dylib (the engine: trov_dl_*, and the stand-in's trov_fake_*),
# @rpath/libjni_pelorn.dylib (the bridge's entry points, which the JVM tests' JNI library calls), and
# empty ones for @rpath/libjvm.dylib and @rpath/libjawt.dylib, which the bridge loads but uses nothing
# from. The bridge links all but libjni_pelorn (cmake/JniPelornExports.cmake); the stand-in engine and
# the JVM tests' JNI library those they need (tests/crossjvm).
# usage: gen_macos_stubs.sh OUT_DIR NM OBJECT...
set -euo pipefail
out=$1; nm=$2; shift 2
mkdir -p "$out"
defined=$("$nm" -g --defined-only "$@" | awk 'NF == 3 {print $3}' | sort -u)
undefined=$("$nm" -u "$@" | awk 'NF == 1 || NF == 2 {print $NF}' | grep -v ':$' | sort -u | comm -23 - <(printf '%s\n' "$defined"))
cxx=$(grep -E '^(__Z|___cxa_|___gxx_)' <<<"$undefined" || true)
engine=$(grep -E '^_trov_(dl|fake)_' <<<"$undefined" || true)
bridge=$(grep -E '^_Java_com_morvex_open_dlsdk_TrovDownloadAPI_' <<<"$undefined" || true)
system=$( { grep -vE '^(__Z|___cxa_|___gxx_|_trov_dl_|_trov_fake_|_Java_)' <<<"$undefined" || true; echo dyld_stub_binder; } | sort -u)

stub() {  # file install-name symbols
  {
    echo '--- !tapi-tbd'
    echo 'tbd-version: 4'
    echo 'targets: [ arm64-macos ]'
    echo "install-name: '$2'"
    echo 'current-version: 1'
    if [ -n "$3" ]; then
      echo 'exports:'
      echo '  - targets: [ arm64-macos ]'
      echo "    symbols: [ $(sed "/^$/d; s/.*/'&'/" <<<"$3" | paste -sd, | sed 's/,/, /g') ]"
    fi
    echo '...'
  } >"$out/$1.tmp"
  cmp -s "$out/$1.tmp" "$out/$1" && rm "$out/$1.tmp" || mv "$out/$1.tmp" "$out/$1"
}
stub libSystem.tbd /usr/lib/libSystem.B.dylib "$system"
stub libc++.tbd /usr/lib/libc++.1.dylib "$cxx"
stub libpelorn.tbd @rpath/libpelorn.dylib "$engine"
stub libjni_pelorn.tbd @rpath/libjni_pelorn.dylib "$bridge"
stub libjvm.tbd @rpath/libjvm.dylib ""
stub libjawt.tbd @rpath/libjawt.dylib ""
