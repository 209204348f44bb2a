#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Checks the test kit's jar: Java 8 class files (its module descriptor of Java 9, under
# META-INF/versions/9); the module MODULE, which requires the API module API_MODULE and exports its one
# package; its manifest's module name, version and OSGi headers (a bundle of that name and version that
# imports the API's two packages of that version and exports its own); no native file; and its sources
# and Javadoc jars beside it, the three with LICENSE and NOTICE of NOTICES_DIR.
#
# usage: check-testkit-jar.sh JAR_TOOL MODULE API_MODULE NOTICES_DIR TESTKIT_JAR
set -eu
[ "$#" -eq 5 ] || { echo "usage: $0 JAR_TOOL MODULE API_MODULE NOTICES_DIR TESTKIT_JAR" >&2; exit 2; }
jar_tool=$1 module=$2 api=$3 notices=$4 jar=$5
here=$(cd "$(dirname "$0")" && pwd)
sh "$here/../../tests/binary/check_java_api_jars.sh" "$jar_tool" 52 - "$jar"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}
version=${jar##*/jni_pelorn-testkit-}
version=${version%.jar}
base=${jar%.jar}
for j in "$jar" "$base-sources.jar" "$base-javadoc.jar"; do
    d=$work/$(basename "$j")
    mkdir -p "$d"
    (cd "$d" && "$jar_tool" xf "$j") || fail "$j: not readable"
    for name in LICENSE NOTICE; do
        cmp -s "$notices/$name" "$d/META-INF/$name" || fail "$j: META-INF/$name missing or not $notices/$name"
    done
done
manifest=$work/$(basename "$jar")/META-INF/MANIFEST.MF
tr -d '\r' <"$manifest" | awk '/^ / { line = line substr($0, 2); next } { if (line != "") print line; line = $0 } END { print line }' >"$work/manifest"
for line in "Automatic-Module-Name: $module" "Implementation-Title: jni_pelorn-testkit" \
    "Implementation-Version: $version" "Bundle-SymbolicName: $module" "Bundle-Version: $version"; do
    grep -q -x -F "$line" "$work/manifest" || fail "$jar: the manifest has no line \"$line\""
done
grep -q "^Export-Package: $module;version=\"$version\"" "$work/manifest" || fail "$jar: does not export $module $version"
grep -q -F "Import-Package: $api;version=\"[$version,$version]\",$api.client;version=\"[$version,$version]\"" \
    "$work/manifest" || fail "$jar: does not import $api and $api.client of $version"
described=$("$jar_tool" --file "$jar" --describe-module --release 9 | tr -d '\r')
printf '%s\n' "$described" | grep -q -x "exports $module" || fail "$jar: the module does not export $module: $described"
printf '%s\n' "$described" | grep -q -x "requires $api transitive" || fail "$jar: the module does not require $api: $described"
if "$jar_tool" tf "$jar" | grep -q -E '\.(so|dll|dylib)$'; then fail "$jar: holds a native file"; fi
[ -f "$work/$(basename "$base")-sources.jar/com/morvex/open/dlsdk/testkit/InMemoryEngine.java" ] ||
    fail "$base-sources.jar: no InMemoryEngine.java"
[ -f "$work/$(basename "$base")-javadoc.jar/index.html" ] || fail "$base-javadoc.jar: no index.html"
# Its version text gives the version, which a class holds (the module path reads no package's manifest).
grep -q -F "$version" "$work/$(basename "$jar")/com/morvex/open/dlsdk/testkit/TestkitVersion.class" ||
    fail "$jar: TestkitVersion.class does not hold the version $version"
[ "$failed" -eq 0 ] || exit 1
echo "$jar: the module $module of version $version, a bundle importing $api, its sources and Javadoc beside it"
