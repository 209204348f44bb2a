#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Checks a Windows image of the x64 build (the bridge, the surrogate, the surrogate's 32-bit host): its
# format; the name of its export directory and exactly the expected exports (none for a program); the
# DLLs it imports, exactly (no MinGW runtime DLL); and, where it imports pelorn.dll, exactly the
# engine's functions by undecorated name.
# usage: check_pe.sh OBJDUMP IMAGE FORMAT NAME|- EXPECTED_EXPORTS|- DLL,DLL,... [EXPECTED_ENGINE_IMPORTS]
#   FORMAT is objdump's: pei-x86-64 or pei-i386.
set -u
objdump=$1; image=$2; format=$3; name=$4; expected_exports=$5; dlls_expected=$6; engine_imports=${7:-}
fail=0
err() { echo "FAIL: $*"; fail=1; }

p=$("$objdump" -p "$image") || { echo "FAIL: cannot read $image"; exit 1; }
grep -qE "file format $format\$" <<<"$p" || err "not a $format image"

actual_name=$(awk '/^Name[[:space:]]/ {print $NF; exit}' <<<"$p")
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$p" | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\] //p' | sort)
if [ "$name" = - ]; then
  [ -z "$exports" ] || err "exports $(echo $exports), expected none"
else
  [ "$actual_name" = "$name" ] || err "export directory name is '$actual_name', expected $name"
  diff <(sort "$expected_exports") <(printf '%s\n' "$exports") >/dev/null ||
    { err "exports differ (< expected, > actual):"; diff <(sort "$expected_exports") <(printf '%s\n' "$exports"); }
fi

dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$p" | sort)
[ "$dlls" = "$(tr ',' '\n' <<<"$dlls_expected" | sort)" ] ||
  err "imported DLLs are: $(echo $dlls); expected $(tr ',' ' ' <<<"$dlls_expected")"

if [ -n "$engine_imports" ]; then
  engine=$(awk '/DLL Name: /{cur=$3} /^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+[^[:space:]]+$/ && cur=="pelorn.dll" {print $3}' <<<"$p" | sort)
  diff <(sort "$engine_imports") <(printf '%s\n' "$engine") >/dev/null ||
    { err "imports from pelorn.dll differ (< expected, > actual):"; diff <(sort "$engine_imports") <(printf '%s\n' "$engine"); }
fi

[ $fail = 0 ] && echo "ok: $image: $format, $(grep -c . <<<"$exports") exports, DLLs: $(echo $dlls)"
exit $fail
