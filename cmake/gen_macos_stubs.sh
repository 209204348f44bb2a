#!/usr/bin/env bash
# Writes text stubs (.tbd, version 4) of the libraries the macOS bridge links against, listing the
# symbols its objects use: libSystem (C library, with dyld_stub_binder), libc++ (C++ runtime and
# ABI), @rpath/libpelorn.dylib (the engine), and empty ones for @rpath/libjvm.dylib and
# @rpath/libjawt.dylib, which the bridge loads but uses nothing from.
# usage: gen_macos_stubs.sh OUT_DIR NM OBJECT...
set -euo pipefail
out=$1; nm=$2; shift 2
mkdir -p "$out"
defined=$("$nm" -g --defined-only "$@" | awk 'NF == 3 {print $3}' | sort -u)
undefined=$("$nm" -u "$@" | awk 'NF == 1 || NF == 2 {print $NF}' | grep -v ':$' | sort -u | comm -23 - <(printf '%s\n' "$defined"))
cxx=$(grep -E '^(__Z|___cxa_|___gxx_)' <<<"$undefined" || true)
engine=$(grep -E '^_trov_dl_' <<<"$undefined" || true)
system=$( { grep -vE '^(__Z|___cxa_|___gxx_|_trov_dl_)' <<<"$undefined" || true; echo dyld_stub_binder; } | sort -u)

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
stub libjvm.tbd @rpath/libjvm.dylib ""
stub libjawt.tbd @rpath/libjawt.dylib ""
