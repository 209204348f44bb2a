# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Paths for the Windows programs of the hosted workflow's bash steps (Git for Windows), sourced by them:
#   w PATH          PATH as a Windows program takes it: absolute and with backslashes. cygpath -w alone
#                   keeps a relative path relative, which a JVM started in another folder (the loading
#                   tests' children) would look for there.
#   wpath PATH...   the PATHs as w gives them, joined with ';': a Windows JVM's class path.
# tests/hosted/check_windows_paths.sh checks both against a stand-in of cygpath.
w() {
    cygpath -aw "$1"
}
wpath() {
    local joined='' path converted
    for path in "$@"; do
        converted=$(w "$path") || return
        joined+="${joined:+;}$converted"
    done
    printf '%s\n' "$joined"
}
