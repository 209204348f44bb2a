#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Makes a runtime image afresh with a JDK's jlink: the modules named and what they require, from the
# module path given and the JDK's own modules.
#
# usage: make-image.sh JLINK OUT MODULE_PATH MODULE[,MODULE...] [JLINK_OPTION...]
set -eu
if [ "$#" -lt 4 ]; then
    echo "usage: $0 JLINK OUT MODULE_PATH MODULE[,MODULE...] [JLINK_OPTION...]" >&2
    exit 2
fi
jlink=$1 out=$2 module_path=$3 modules=$4
shift 4
rm -rf "$out"
"$jlink" --module-path "$module_path" --add-modules "$modules" --output "$out" "$@"
echo "make-image: $out holds $("$out/bin/java" --list-modules | tr '\n' ' ')"
