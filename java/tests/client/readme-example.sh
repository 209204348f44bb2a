#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Checks that a document's example is the code a JVM test runs: the INDEXth ```java block (default the
# first) after the heading HEADING (default "## Using it from Java") equals the lines between the
# "// README begin" and "// README end" markers of SOURCE (or "// DOC begin" and "// DOC end"), each run
# of them less the indentation of its marker, runs joined by an empty line.
#
# usage: readme-example.sh README SOURCE [HEADING [INDEX]]
set -eu
[ "$#" -ge 2 ] && [ "$#" -le 4 ] || { echo "usage: $0 README SOURCE [HEADING [INDEX]]" >&2; exit 2; }
heading=${3:-"## Using it from Java"}
index=${4:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v heading="$heading" -v index_="$index" '
     $0 == heading { section = 1; next }
     section && !inside && /^```java$/ { inside = 1; block++; next }
     inside && /^```$/ { if (block == index_) exit; inside = 0; next }
     inside && block == index_ { print }' "$1" | tr -d '\r' >"$work/readme"

awk '{ sub(/\r$/, "") }
     /^ *\/\/ (README|DOC) begin$/ { match($0, /^ */); indent = RLENGTH; if (runs++) print ""; inside = 1; next }
     /^ *\/\/ (README|DOC) end$/ { inside = 0; next }
     inside { print substr($0, indent + 1) }' "$2" >"$work/source"

if [ ! -s "$work/readme" ]; then
    echo "FAIL: $1 has no \`\`\`java block $index after \"$heading\"" >&2
    exit 1
fi
if ! diff -u "$work/source" "$work/readme"; then
    echo "FAIL: the example of $1 (+) differs from the code $2 runs (-)" >&2
    exit 1
fi
echo "$1: its example $index after \"$heading\" is the code of $2"
