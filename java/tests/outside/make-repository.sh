#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Writes a Maven repository as the release writes it (release/maven/repository.sh, unsigned) with the API
# and the test kit alone, from this build's jars: STEM.jar, STEM-sources.jar and STEM-javadoc.jar of each.
#
# usage: make-repository.sh OUT VERSION API_STEM TESTKIT_STEM
set -eu
[ "$#" -eq 4 ] || { echo "usage: $0 OUT VERSION API_STEM TESTKIT_STEM" >&2; exit 2; }
out=$1 version=$2 api=$3 testkit=$4
writer=$(cd "$(dirname "$0")/../../.." && pwd)/release/maven/repository.sh
rm -rf "$out"
for artifact in "jni_pelorn-api $api" "jni_pelorn-testkit $testkit"; do
    name=${artifact% *} stem=${artifact#* }
    env -u JNI_PELORN_GPG_KEY bash "$writer" --out "$out" --version "$version" --date 2026-01-01T00:00:00Z \
        --artifact "$name" --jar "$stem.jar" --sources "$stem-sources.jar" --javadoc "$stem-javadoc.jar"
done
