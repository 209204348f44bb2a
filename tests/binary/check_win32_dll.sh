#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Checks the 32-bit Windows build: an i386 DLL whose export directory is named jni_pelorn.dll and
# holds exactly the stdcall-decorated JNI names; the engine's seventeen functions imported by
# undecorated name from pelorn.dll; no other DLL than the system's KERNEL32.dll and msvcrt.dll (no
# MinGW runtime DLL).
# usage: check_win32_dll.sh OBJDUMP DLL EXPECTED_EXPORTS EXPECTED_ENGINE_IMPORTS
set -u
objdump=$1; dll=$2; expected_exports=$3; expected_imports=$4
fail=0
err() { echo "FAIL: $*"; fail=1; }

p=$("$objdump" -p "$dll") || { echo "FAIL: cannot read $dll"; exit 1; }
grep -q '^Magic.*10b' <<<"$p" || err "not a PE32 (32-bit) image"
grep -qE 'file format pei-i386' <<<"$p" || err "not an i386 image"

name=$(awk '/^Name[[:space:]]/ {print $NF; exit}' <<<"$p")
[ "$name" = "jni_pelorn.dll" ] || err "export directory name is '$name', expected jni_pelorn.dll"

exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$p" | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\] //p' | sort)
diff <(sort "$expected_exports") <(printf '%s\n' "$exports") >/dev/null ||
  { err "exports differ (< expected, > actual):"; diff <(sort "$expected_exports") <(printf '%s\n' "$exports"); }

dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$p" | sort)
[ "$dlls" = "$(printf '%s\n' KERNEL32.dll msvcrt.dll pelorn.dll)" ] ||
  err "imported DLLs are: $(echo $dlls); expected KERNEL32.dll msvcrt.dll pelorn.dll"

engine=$(awk '/DLL Name: /{cur=$3} /^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+[^[:space:]]+$/ && cur=="pelorn.dll" {print $3}' <<<"$p" | sort)
diff <(sort "$expected_imports") <(printf '%s\n' "$engine") >/dev/null ||
  { err "imports from pelorn.dll differ (< expected, > actual):"; diff <(sort "$expected_imports") <(printf '%s\n' "$engine"); }

[ $fail = 0 ] && echo "ok: $dll: name $name, $(wc -l <<<"$exports") stdcall exports, $(wc -l <<<"$engine") engine imports, DLLs: $(echo $dlls)"
exit $fail
