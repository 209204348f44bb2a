#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Checks that the README's first example is the code a JVM test runs: the first ```java block after the
# heading "## Using it from Java" equals the lines between the "// README begin" and "// README end"
# markers of SOURCE, each run of them less the indentation of its marker, runs joined by an empty line.
#
# usage: readme-example.sh README SOURCE
set -eu
[ "$#" -eq 2 ] || { echo "usage: $0 README SOURCE" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk '/^## Using it from Java$/ { section = 1; next }
     section && !inside && /^```java$/ { inside = 1; next }
     inside && /^```$/ { exit }
     inside { print }' "$1" | tr -d '\r' >"$work/readme"

awk '{ sub(/\r$/, "") }
     /^ *\/\/ README begin$/ { match($0, /^ */); indent = RLENGTH; if (runs++) print ""; inside = 1; next }
     /^ *\/\/ README end$/ { inside = 0; next }
     inside { print substr($0, indent + 1) }' "$2" >"$work/source"

if [ ! -s "$work/readme" ]; then
    echo "FAIL: $1 has no \`\`\`java block after \"## Using it from Java\"" >&2
    exit 1
fi
if ! diff -u "$work/source" "$work/readme"; then
    echo "FAIL: the README's example (+) differs from the code $2 runs (-)" >&2
    exit 1
fi
echo "$1: its first example is the code of $2"
