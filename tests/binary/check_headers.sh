#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Compiles the engine's C interface alone, as C and as C++, for every target the bridge ships to:
# the record layouts are checked at compile time, so a wrong size or offset fails here.
# usage: check_headers.sh CLANG INCLUDE_DIR
set -u
clang=$1; inc=$2
fail=0
for target in x86_64-linux-gnu i686-w64-windows-gnu arm64-apple-macos15.0; do
  for lang in c c++; do
    std=c11; extra=()
    [ $lang = c++ ] && std=c++17 && extra=(-nostdinc++)
    if "$clang" -fsyntax-only --target=$target -ffreestanding "${extra[@]}" -x $lang -std=$std \
        -Wall -Wextra -Werror -I "$inc" - <<<'#include "pelorn/trov_dl.h"'; then
      echo "ok: $target $lang"
    else
      echo "FAIL: $target $lang"; fail=1
    fi
  done
done
exit $fail
