#!/usr/bin/env bash
# Checks what a Linux build of the bridge records and exports:
#   SONAME libjni_pelorn.so, RUNPATH $ORIGIN and nothing else, NEEDED libpelorn.so plus only the
#   libraries named in the allowed list, and exactly the seventeen JNI entry points exported.
# usage: check_linux_so.sh LIBRARY EXPECTED_EXPORTS ALLOWED_NEEDED...
set -u
lib=$1; expected=$2; shift 2
allowed_needed=("libpelorn.so" "$@")
fail=0
err() { echo "FAIL: $*"; fail=1; }

dyn=$(readelf -d "$lib") || { echo "FAIL: readelf cannot read $lib"; exit 1; }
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

actual=$(nm -D --defined-only "$lib" | awk '{print $NF}' | sort)
if ! diff <(sort "$expected") <(printf '%s\n' "$actual") >/tmp/exports.diff.$$; then
  err "exported names differ from the expected list (< expected, > actual):"
  cat /tmp/exports.diff.$$
fi
rm -f /tmp/exports.diff.$$

if [ $fail = 0 ]; then
  echo "ok: $lib: SONAME $soname, RUNPATH $runpath, NEEDED ${needed[*]}, $(wc -l <<<"$actual") exports"
fi
exit $fail
