#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Checks that a jar holds a file of the source tree, byte for byte, under the entry name a tool reads it
# from (the API jar's native-image metadata, where native-image looks on the class path: a file under
# another name is silently not read).
#
# usage: check_jar_entry.sh JAR_TOOL JAR ENTRY FILE
set -eu
[ "$#" -eq 4 ] || { echo "usage: $0 JAR_TOOL JAR ENTRY FILE" >&2; exit 2; }
jar_tool=$1 jar=$2 entry=$3 file=$4
case $jar in /*) ;; *) jar=$PWD/$jar ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$jar_tool" xf "$jar" "$entry")
if [ ! -f "$work/$entry" ]; then
    echo "FAIL: $jar: no entry $entry" >&2
    exit 1
fi
if ! cmp -s "$file" "$work/$entry"; then
    echo "FAIL: $jar: $entry differs from $file" >&2
    exit 1
fi
echo "$jar: $entry, the same bytes as $file"
