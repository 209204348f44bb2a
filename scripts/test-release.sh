#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Builds the release twice and compares every file written: once from this tree, in the preset build
# folders (build/<preset>, which scripts/test.sh has already built), and once from a copy of the tree
# in another folder, with build folders of its own, files newer and the time taken from
# SOURCE_DATE_EPOCH rather than git. Then lists the archives' entries against release/contents.txt.
# The copy holds the files git tracks or would track (uncommitted changes included).
#
# usage: scripts/test-release.sh
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C
tmp=$(mktemp -d /tmp/jni_pelorn-release-test.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

start=$SECONDS
echo "=== release from $(pwd)"
scripts/release.sh "$tmp/first"
first_s=$((SECONDS - start))

copy=$tmp/elsewhere/copy-of-jni_pelorn
mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do if [ -e "$f" ]; then printf '%s\0' "$f"; fi; done |
  xargs -0 cp --parents -t "$copy"
echo "=== release from $copy"
(cd "$copy" && SOURCE_DATE_EPOCH=$(git -C "$OLDPWD" log -1 --format=%ct) scripts/release.sh "$tmp/second")
second_s=$((SECONDS - start - first_s))

fail=0
if ! diff <(cd "$tmp/first" && ls) <(cd "$tmp/second" && ls); then
  echo "FAIL: the two releases wrote different files" >&2
  fail=1
fi
# unpack ARCHIVE DIR
unpack() {
  mkdir -p "$2"
  case $1 in
    *.tar.gz) tar -xzf "$1" -C "$2" ;;
    *.zip) (cd "$2" && jar -xf "$1") ;;
  esac
}
for f in $(cd "$tmp/first" && ls); do
  if cmp "$tmp/first/$f" "$tmp/second/$f"; then
    continue
  fi
  fail=1
  echo "FAIL: $f differs between the two releases" >&2
  if [ "$f" != SHA256SUMS ]; then
    unpack "$tmp/first/$f" "$tmp/unpacked/first/$f"
    unpack "$tmp/second/$f" "$tmp/unpacked/second/$f"
    (cd "$tmp/unpacked" && find "first/$f" -type f | sort | while read -r a; do
      cmp "$a" "second/${a#first/}" >&2 || true
    done)
    if command -v diffoscope >/dev/null; then
      diffoscope "$tmp/first/$f" "$tmp/second/$f" >&2 || true
    fi
  fi
done

# The archives' entries, the version written as <version>; mode and owner for the tar archives.
version=$(sed -n 's/^project(jni_pelorn VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
actual=$tmp/contents.txt
(cd "$tmp/first" && for a in *.tar.gz *.zip; do
  echo "$a:"
  case $a in
    *.tar.gz) tar -tvzf "$a" | awk '{print "  " $1, $2, $6}' ;;
    *.zip) jar -tf "$a" | sed 's/^/  /' ;;
  esac
done) | sed "s/${version//./\\.}/<version>/g" >"$actual"
if ! diff -u release/contents.txt "$actual"; then
  echo "FAIL: the archives' entries differ from release/contents.txt (-expected +actual)" >&2
  fail=1
fi

echo "=== release twice: first ${first_s} s, second (fresh build folders) ${second_s} s"
if [ $fail -ne 0 ]; then
  exit 1
fi
echo "=== the two releases are identical, byte for byte:"
cat "$tmp/first/SHA256SUMS"
