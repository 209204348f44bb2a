#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# A project outside the build, as a user has one: its class FileDownloads (src/main) built on the layer,
# and its JUnit 5 test (src/test) over the test kit's engine. It takes the API and the test kit from a
# Maven repository folder as the release writes it (release/maven/repository.sh), by their coordinates
# and the test kit's POM, and JUnit from Debian's jar: no natives jar, no library path, nothing of this
# build. The test fails when a native library was loaded.
#
# usage: run.sh JAVA_BIN_DIR JUNIT_JAR REPOSITORY VERSION
set -eu
[ "$#" -eq 4 ] || { echo "usage: $0 JAVA_BIN_DIR JUNIT_JAR REPOSITORY VERSION" >&2; exit 2; }
bin=$1 junit=$2 repository=$3 version=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

group=$repository/com/morvex/open
testkit_pom=$group/jni_pelorn-testkit/$version/jni_pelorn-testkit-$version.pom
# The test kit's one dependency, as Maven would resolve it from its POM.
dependency=$(tr -d ' \n\r' <"$testkit_pom" | sed -n 's|.*<dependency><groupId>\([^<]*\)</groupId><artifactId>\([^<]*\)</artifactId><version>\([^<]*\)</version></dependency>.*|\1:\2:\3|p')
[ "$dependency" = "com.morvex.open:jni_pelorn-api:$version" ] ||
    { echo "FAIL: the test kit's POM depends on [$dependency], not com.morvex.open:jni_pelorn-api:$version" >&2; exit 1; }
api=$group/jni_pelorn-api/$version/jni_pelorn-api-$version.jar
testkit=$group/jni_pelorn-testkit/$version/jni_pelorn-testkit-$version.jar
for jar in "$api" "$testkit"; do
    [ -f "$jar" ] || { echo "FAIL: $jar is not in the repository" >&2; exit 1; }
    if "$bin/jar" tf "$jar" | grep -q -E '\.(so|dll|dylib)$'; then echo "FAIL: $jar holds a native library" >&2; exit 1; fi
done

"$bin/javac" --release 8 -Xlint:all,-options -Werror -d "$work/main" -cp "$api" $(find "$here/src/main" -name '*.java')
"$bin/javac" --release 8 -Xlint:all,-options -Werror -d "$work/test" -cp "$work/main:$api:$testkit:$junit" \
    $(find "$here/src/test" -name '*.java')
# No library path: a native library would have to come from nowhere. -verbose:jni would name it; the
# engine's and the bridge's names must not appear.
"$bin/java" -Djava.library.path="$work/nowhere" -verbose:jni -cp "$work/main:$work/test:$api:$testkit:$junit" \
    org.junit.platform.console.ConsoleLauncher --disable-banner --disable-ansi-colors --details=tree \
    --fail-if-no-tests --select-package com.example.files >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
if grep -q '^\[Dynamic-linking native method com\.morvex' "$work/out"; then
    cat "$work/out"; echo "FAIL: a native method of the API was linked: a native library was loaded" >&2; exit 1
fi
grep -v '^\[Dynamic-linking' "$work/out"
