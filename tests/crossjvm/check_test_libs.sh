#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Checks the stand-in engine and the JVM tests' JNI library cross-built for the hosted JVM tests:
#   - the JNI library exports a function for every native method of the Java classes given, under a
#     name the JVM of the platform looks up (Windows: Java_..., undecorated; macOS: _Java_...);
#   - every name it imports from the bridge is one the shipped bridge exports (the list its binary
#     check holds), and every name it imports from the engine is one the engine exports;
#   - the engine exports the seventeen trov_dl_* functions;
#   - Windows: both are DLLs of the objdump's architecture (i386, x86-64) needing no DLL but the system's KERNEL32.dll and msvcrt.dll (and
#     the bridge's and engine's own); macOS: both are arm64, signed, the engine known as
#     @rpath/libpelorn.dylib, the JNI library finding the other two by the run path @loader_path.
# usage: check_test_libs.sh windows OBJDUMP ENGINE TESTLIB BRIDGE_EXPORTS JAVA_SOURCE...
#        check_test_libs.sh macos 'LLVM_OBJDUMP|LLVM_NM' ENGINE TESTLIB BRIDGE_EXPORTS JAVA_SOURCE...
set -u
os=$1; tools=$2; engine=$3; testlib=$4; bridge_exports=$5; shift 5
fail=0
err() { echo "FAIL: $*"; fail=1; }
# missing WHAT WANTED HAD: fails when a line of WANTED is not in HAD.
missing() {
  local lack
  lack=$(comm -23 <(sort -u <<<"$2") <(sort -u <<<"$3"))
  [ -z "$lack" ] || err "$1: $(echo $lack)"
}

natives=$(for src in "$@"; do
  cls=$(basename "$src" .java)
  sed -n 's/.*[[:space:]]native[[:space:]].*[[:space:]]\([A-Za-z0-9_]*\)(.*/\1/p' "$src" |
    sed "s/^/Java_com_morvex_open_dlsdk_testing_${cls}_/"
done | sort -u)
[ -n "$natives" ] || err "no native methods found in $*"
engine_api=$(sed -n 's/^TROV_DL_API .* TROV_DL_CALL \(trov_dl_[a-z0-9_]*\)(.*/\1/p' \
  "$(dirname "$0")/../../include/pelorn/trov_dl.h" | sort -u)
[ "$(grep -c . <<<"$engine_api")" = 17 ] || err "expected 17 trov_dl_* functions in trov_dl.h"

if [ "$os" = windows ]; then
  objdump=$tools
  # exports FILE / imports FILE DLL / dlls FILE
  exports() { "$objdump" -p "$1" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\] //p'; }
  imports() { "$objdump" -p "$1" | awk -v dll="$2" '/DLL Name: /{cur=$3} /^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+[^[:space:]]+$/ && cur==dll {print $3}'; }
  dlls() { "$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u | paste -sd' '; }
  case $objdump in
    *x86_64*) format=pei-x86-64 ;;
    *) format=pei-i386 ;;
  esac
  for f in "$engine" "$testlib"; do
    "$objdump" -p "$f" | grep -qE "file format $format" || err "$f: not a $format DLL"
  done
  engine_exports=$(exports "$engine")
  missing "engine exports lack" "$engine_api" "$engine_exports"
  [ "$(dlls "$engine")" = "KERNEL32.dll msvcrt.dll" ] || err "engine imports DLLs: $(dlls "$engine")"
  missing "JNI library exports lack" "$natives" "$(exports "$testlib")"
  from_bridge=$(imports "$testlib" jni_pelorn.dll)
  from_engine=$(imports "$testlib" pelorn.dll)
  [ "$(dlls "$testlib")" = "KERNEL32.dll jni_pelorn.dll msvcrt.dll pelorn.dll" ] ||
    err "JNI library imports DLLs: $(dlls "$testlib")"
else
  objdump=${tools%%|*}; nm=${tools#*|}
  exports() { "$nm" -gU "$1" | awk '{print $NF}'; }
  imports() { "$nm" -m -u "$1" | sed -n "s/.* \([^ ]*\) (from $2)\$/\1/p"; }
  commands() {
    "$objdump" --macho --private-headers "$1" | awk '
      $1 == "cmd" { cmd = $2; if (cmd == "LC_CODE_SIGNATURE") print "code-signature" }
      cmd == "LC_ID_DYLIB" && $1 == "name" { print "id", $2 }
      cmd == "LC_LOAD_DYLIB" && $1 == "name" { print "load", $2 }
      cmd == "LC_RPATH" && $1 == "path" { print "rpath", $2 }' | sort | paste -sd','
  }
  for f in "$engine" "$testlib"; do
    "$objdump" --macho --private-header "$f" | grep -q ARM64 || err "$f: not arm64"
  done
  engine_exports=$(exports "$engine" | sed 's/^_//')
  missing "engine exports lack" "$engine_api" "$engine_exports"
  want="code-signature,id @rpath/libpelorn.dylib,load /usr/lib/libSystem.B.dylib,load /usr/lib/libc++.1.dylib"
  [ "$(commands "$engine")" = "$want" ] || err "engine load commands: $(commands "$engine"); expected $want"
  missing "JNI library exports lack" "$(sed 's/^/_/' <<<"$natives")" "$(exports "$testlib")"
  from_bridge=$(imports "$testlib" libjni_pelorn | sed 's/^_//')
  from_engine=$(imports "$testlib" libpelorn | sed 's/^_//')
  want="code-signature,id @rpath/libpelorn_testface_jni.dylib,load /usr/lib/libSystem.B.dylib,load /usr/lib/libc++.1.dylib,load @rpath/libjni_pelorn.dylib,load @rpath/libpelorn.dylib,rpath @loader_path"
  [ "$(commands "$testlib")" = "$want" ] || err "JNI library load commands: $(commands "$testlib"); expected $want"
fi
[ -n "$from_bridge" ] || err "the JNI library imports nothing from the bridge"
[ -n "$from_engine" ] || err "the JNI library imports nothing from the engine"
missing "imported from the bridge but not exported by it" "$from_bridge" "$(cat "$bridge_exports")"
missing "imported from the engine but not exported by it" "$from_engine" "$engine_exports"

[ $fail = 0 ] && echo "ok: $os: $(grep -c . <<<"$natives") JNI functions exported; imports from the bridge $(grep -c . <<<"$from_bridge"), from the engine $(grep -c . <<<"$from_engine"), all exported there"
exit $fail
