#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Makes a runtime image afresh with a JDK's jlink, or an application image with its jpackage: removes
# OUT, runs TOOL with its ARGs (which name OUT as where to write), then prints the modules of the image's
# runtime RUNTIME (OUT itself for jlink's image, a folder inside it for jpackage's), from its release file.
#
# usage: make-image.sh OUT RUNTIME TOOL ARG...
set -eu
if [ "$#" -lt 4 ]; then
    echo "usage: $0 OUT RUNTIME TOOL ARG..." >&2
    exit 2
fi
out=$1 runtime=$2 tool=$3
shift 3
rm -rf "$out"
"$tool" "$@"
echo "make-image: $out holds $(sed -n 's/^MODULES="\(.*\)"$/\1/p' "$runtime/release")"
