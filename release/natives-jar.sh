#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#
# Writes a natives jar: the native files of one platform, under the resource folder
# META-INF/native/jni_pelorn/<platform>/, with a descriptor natives.properties beside them (platform,
# version, and the SHA-256 of each file), and the licence texts under META-INF/. The class loads the
# library (and an engine, where a jar holds one) from there when java.library.path does not hold it.
#
# usage: natives-jar.sh --out JAR --platform PLATFORM --version VERSION --date ISO-8601-UTC
#                       [--notice FILE]... FILE...
#   PLATFORM   <os>-<arch>: os linux, windows or macos; arch x86_64, x86 or arm64
#   --date     the time of every entry (jar --date), e.g. 2026-01-01T00:00:00Z
#   --notice   a licence or notice file, stored as META-INF/<its file name>
#
# The same inputs give the same bytes: entries in name order, the manifest first, one time for all.
set -euo pipefail
export LC_ALL=C

out= platform= version= date=
notices=()
files=()
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --platform) platform=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    --date) date=$2; shift 2 ;;
    --notice) notices+=("$2"); shift 2 ;;
    --*) echo "natives-jar: unknown option $1" >&2; exit 2 ;;
    *) files+=("$1"); shift ;;
  esac
done
if [ -z "$out" ] || [ -z "$version" ] || [ -z "$date" ] || [ ${#files[@]} -eq 0 ]; then
  sed -n '/^# usage/,/^# The same/p' "$0" >&2
  exit 2
fi
[[ $platform =~ ^(linux|windows|macos)-(x86_64|x86|arm64)$ ]] || {
  echo "natives-jar: platform '$platform' is not <linux|windows|macos>-<x86_64|x86|arm64>" >&2
  exit 2
}
jar_tool=${JAR:-jar}
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")

stage=$(mktemp -d "${out}.stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
folder=META-INF/native/jni_pelorn/$platform
mkdir -p "$stage/$folder"

names=()
for f in "${files[@]}"; do
  name=$(basename "$f")
  cp "$f" "$stage/$folder/$name"
  names+=("$name")
done
mapfile -t names < <(printf '%s\n' "${names[@]}" | sort)
{
  echo "# jni_pelorn natives for $platform"
  echo "platform=$platform"
  echo "version=$version"
  echo "files=$(IFS=,; echo "${names[*]}")"
  for name in "${names[@]}"; do
    echo "sha256.$name=$(sha256sum "$stage/$folder/$name" | cut -d' ' -f1)"
  done
} >"$stage/$folder/natives.properties"
for n in "${notices[@]}"; do
  cp "$n" "$stage/META-INF/$(basename "$n")"
done

# Automatic-Module-Name: a module name of its own for each platform, so that the jar can sit on the
# module path beside the API jar (its file name would give every natives jar the same one).
os=${platform%%-*}
arch=${platform#*-}
{
  echo "Automatic-Module-Name: com.morvex.open.dlsdk.natives.$os.$arch"
  echo "Jni-Pelorn-Platform: $platform"
  echo "Jni-Pelorn-Version: $version"
} >"$stage/manifest.txt"

mapfile -t entries < <(cd "$stage" && find META-INF -type f | sort)
rm -f "$out.tmp"
(cd "$stage" && "$jar_tool" --create --date="$date" --file "$out.tmp" --manifest manifest.txt "${entries[@]}")
mv "$out.tmp" "$out"
