#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# No Java test that the hosted jobs run on Windows and macOS reads /proc unguarded: in the Java sources
# under the FOLDERs given, every line of code naming /proc is in a method whose name starts with
# "linux", and every call of such a method sits under the label "case LINUX:" of a switch on the
# system (or on a line naming LINUX itself). Comments are not code.
#
# usage: check_proc_guarded.sh FOLDER...
set -u
[ "$#" -ge 1 ] || { echo "usage: $0 FOLDER..." >&2; exit 2; }
files=$(find "$@" -name '*.java' | sort)
[ -n "$files" ] || { echo "FAIL: no Java source under $*" >&2; exit 1; }
# shellcheck disable=SC2086
awk '
    FNR == 1 { method = ""; label = "" }
    # Comment lines, and the rest of a line after "//" (no string here holds one), are not code.
    /^[ \t]*(\*|\/\/|\/\*)/ { next }
    { code = $0; sub(/[ \t]+\/\/.*$/, "", code) }
    # A method declaration: its name, up to the next one.
    match(code, /^[ \t]+(public |protected |private |static |final |synchronized )*[A-Za-z0-9_<>,.\[\] ]+ [a-z][A-Za-z0-9_]*\(/) &&
        code !~ /^[ \t]+(return|new|throw|else) / && code !~ /=/ {
        head = substr(code, 1, RLENGTH - 1)
        n = split(head, words, " ")
        method = words[n]
        declared = 1
    }
    /case [A-Z_]+:/ { label = code; sub(/^.*case /, "", label); sub(/:.*$/, "", label) }
    code ~ /\/proc/ && method !~ /^linux/ {
        printf "%s:%d: reads /proc outside a method named linux...: %s\n", FILENAME, FNR, $0
        bad = 1
    }
    {
        rest = code
        while (match(rest, /[^A-Za-z0-9_]linux[A-Za-z0-9_]*\(/)) {
            call = substr(rest, RSTART + 1, RLENGTH - 2)
            if (!(declared && call == method) && label != "LINUX" && code !~ /LINUX/) {
                printf "%s:%d: calls %s outside case LINUX: %s\n", FILENAME, FNR, call, $0
                bad = 1
            }
            rest = substr(rest, RSTART + RLENGTH)
        }
        declared = 0
    }
    END { exit bad }
' $files || { echo "FAIL: /proc read where the hosted jobs run without it" >&2; exit 1; }
echo "$(echo "$files" | wc -l) Java sources: /proc read only by methods named linux..., called under case LINUX"
