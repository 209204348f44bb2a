#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Stands for the JVM runs on the newest JDK when the build found no JDK 22 or later: says so and why
# (REASON), then reports the test as skipped (status 77), or fails it under CI (CI set to anything but
# "false" or "0"), where such a JDK is part of the machine.
#
# usage: newest-jdk-missing.sh REASON
echo "not run: the JVM tests and the demo on the newest JDK: $1"
case "${CI:-}" in
    "" | false | 0) exit 77 ;;
esac
echo "newest-jdk-missing: CI=$CI, and CI runs need a JDK 22 or later (see docs/building.md, Which Java)" >&2
exit 1
