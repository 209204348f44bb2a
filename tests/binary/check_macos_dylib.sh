#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Checks the macOS build: an arm64 Mach-O dylib whose install name, run paths, loaded libraries,
# minimum OS version and code signature are exactly the expected list, exporting exactly the JNI
# names (with the platform's leading underscore).
# usage: check_macos_dylib.sh LLVM_OBJDUMP LLVM_NM DYLIB EXPECTED_LOAD_COMMANDS EXPECTED_EXPORTS
set -u
objdump=$1; nm=$2; lib=$3; expected_commands=$4; expected_exports=$5
fail=0
err() { echo "FAIL: $*"; fail=1; }

"$objdump" --macho --private-header "$lib" | grep -qE 'ARM64' || err "not an arm64 image"
actual=$("$objdump" --macho --private-headers "$lib" | awk '
  $1 == "cmd" { cmd = $2; if (cmd == "LC_CODE_SIGNATURE") print "code-signature" }
  cmd == "LC_ID_DYLIB" && $1 == "name" { print "id", $2 }
  cmd == "LC_LOAD_DYLIB" && $1 == "name" { print "load", $2 }
  cmd == "LC_LOAD_WEAK_DYLIB" && $1 == "name" { print "weak-load", $2 }
  cmd == "LC_RPATH" && $1 == "path" { print "rpath", $2 }
  cmd == "LC_BUILD_VERSION" && $1 == "platform" { print "platform", $2 }
  cmd == "LC_BUILD_VERSION" && $1 == "minos" { print "minos", $2 }')
diff <(sort "$expected_commands") <(sort <<<"$actual") >/dev/null ||
  { err "load commands differ (< expected, > actual):"; diff <(sort "$expected_commands") <(sort <<<"$actual"); }

exports=$("$nm" -gU "$lib" | awk '{print $NF}' | sort)
diff <(sed 's/^/_/' "$expected_exports" | sort) <(printf '%s\n' "$exports") >/dev/null ||
  { err "exports differ (< expected, > actual):"; diff <(sed 's/^/_/' "$expected_exports" | sort) <(printf '%s\n' "$exports"); }

[ $fail = 0 ] && echo "ok: $lib: $(grep -c . <<<"$actual") load commands as expected, $(wc -l <<<"$exports") exports"
exit $fail
