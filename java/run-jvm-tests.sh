#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Runs one JVM test command and fails when the command fails, when the JVM's JNI checker
# (-Xcheck:jni) complained, or when the JDK printed any other warning (on JDK 24 and later, the one
# about a restricted method called without native access enabled). HotSpot prints its checker warnings
# on standard output, so both streams are captured together, kept in LOG for later reading, and printed.
#
# usage: run-jvm-tests.sh LOG COMMAND [ARG...]
set -u
if [ "$#" -lt 2 ]; then
    echo "usage: $0 LOG COMMAND [ARG...]" >&2
    exit 2
fi
log=$1
shift

"$@" >"$log" 2>&1
status=$?
cat "$log"

# "WARNING in native method" / "FATAL ERROR in native method": the checker's findings;
# "JNI local refs": the checker's report of a native method exceeding its local reference capacity;
# a line starting "WARNING:": the launcher's and the class library's warnings (restricted methods,
# deprecated options and the like); "VM warning": HotSpot's own.
if grep -n -E 'WARNING in native method|FATAL ERROR in native method|JNI local refs|^WARNING:|VM warning' "$log" >"$log.jni"; then
    echo "run-jvm-tests: the JNI checker or the JDK reported problems:" >&2
    cat "$log.jni" >&2
    exit 1
fi
rm -f "$log.jni"
if [ "$status" -ne 0 ]; then
    echo "run-jvm-tests: the JVM run failed with status $status" >&2
    exit "$status"
fi
exit 0
