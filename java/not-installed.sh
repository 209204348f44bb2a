#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Stands for JVM tests the build could not set up because what they run on is not installed: says what
# is not run (WHAT) and why (REASON), then reports the test as skipped (status 77), or fails it under CI
# (CI set to anything but "false" or "0"), where the machine must have it (NEED: what, and where to read
# of it).
#
# usage: not-installed.sh WHAT REASON NEED
if [ "$#" -ne 3 ]; then
    echo "usage: $0 WHAT REASON NEED" >&2
    exit 2
fi
echo "not run: $1: $2"
case "${CI:-}" in
    "" | false | 0) exit 77 ;;
esac
echo "not-installed: CI=$CI, and CI runs need $3" >&2
exit 1
