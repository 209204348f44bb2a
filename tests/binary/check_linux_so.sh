#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Checks what a Linux build of the bridge records and exports:
#   SONAME libjni_pelorn.so; RUNPATH $ORIGIN and nothing else; NEEDED libpelorn.so plus only the
#   libraries allowed; exactly the seventeen JNI entry points exported; hardened (BIND_NOW, GNU_RELRO,
#   a stack that is not executable); with --max-glibc V, no glibc symbol version newer than V; with
#   --holds REGEX, a symbol of its symbol table (demangled) that matches REGEX.
# NM and OBJDUMP name the target's tools where the host's do not read its objects.
# usage: check_linux_so.sh [--max-glibc V] [--holds REGEX] LIBRARY EXPECTED_EXPORTS ALLOWED_NEEDED...
set -u
max_glibc=
holds=
while [ $# -gt 0 ]; do
  case "$1" in
    --max-glibc) max_glibc=$2; shift 2 ;;
    --holds) holds=$2; shift 2 ;;
    *) break ;;
  esac
done
lib=$1; expected=$2; shift 2
allowed_needed=("libpelorn.so" "$@")
fail=0
err() { echo "FAIL: $*"; fail=1; }

dyn=$(readelf -dW "$lib") || { echo "FAIL: readelf cannot read $lib"; exit 1; }
soname=$(sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p' <<<"$dyn")
[ "$soname" = "libjni_pelorn.so" ] || err "SONAME is '$soname', expected libjni_pelorn.so"

runpath=$(sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p' <<<"$dyn")
[ "$runpath" = '$ORIGIN' ] || err "RUNPATH is '$runpath', expected \$ORIGIN"
grep -q '(RPATH)' <<<"$dyn" && err "an old-style RPATH is recorded"

mapfile -t needed < <(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dyn")
printf '%s\n' "${needed[@]}" | grep -qx 'libpelorn.so' || err "libpelorn.so is not NEEDED"
for n in "${needed[@]}"; do
  ok=0
  for a in "${allowed_needed[@]}"; do [ "$n" = "$a" ] && ok=1; done
  [ $ok = 1 ] || err "unexpected NEEDED $n"
done

grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dyn" || err "not linked with -z now (no BIND_NOW)"
segments=$(readelf -lW "$lib")
grep -q 'GNU_RELRO' <<<"$segments" || err "no GNU_RELRO segment"
stack=$(awk '$1 == "GNU_STACK" {print $(NF-1)}' <<<"$segments")
[ -n "$stack" ] || err "no GNU_STACK segment (the stack would be executable)"
[[ "$stack" == *E* ]] && err "GNU_STACK is executable ($stack)"

actual=$("${NM:-nm}" -D --defined-only "$lib" | awk '{print $NF}' | sort)
diff <(sort "$expected") <(printf '%s\n' "$actual") >/dev/null ||
  { err "exported names differ (< expected, > actual):"; diff <(sort "$expected") <(printf '%s\n' "$actual"); }

glibc=$("${OBJDUMP:-objdump}" -T "$lib" | grep -oE 'GLIBC_[0-9]+(\.[0-9]+)+' | sed 's/GLIBC_//' | sort -uV | tail -n 1)
if [ -n "$max_glibc" ] && [ -n "$glibc" ]; then
  [ "$(printf '%s\n%s\n' "$glibc" "$max_glibc" | sort -V | tail -n 1)" = "$max_glibc" ] ||
    err "needs GLIBC_$glibc, newer than the floor $max_glibc: $("${OBJDUMP:-objdump}" -T "$lib" | grep -E "GLIBC_$glibc" | awk '{print $NF}' | paste -sd' ')"
fi

if [ -n "$holds" ]; then
  held=$("${NM:-nm}" -C "$lib" 2>/dev/null | grep -cE "$holds")
  [ "$held" -gt 0 ] || err "its symbol table holds nothing that matches '$holds'"
fi

[ $fail = 0 ] && echo "ok: $lib: SONAME $soname, RUNPATH $runpath, NEEDED ${needed[*]}, $(wc -l <<<"$actual") exports, highest GLIBC_$glibc, BIND_NOW, GNU_RELRO, stack $stack${holds:+, $held symbols matching '$holds'}"
exit $fail
