# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Paths for the Windows programs of the hosted workflow's bash steps (Git for Windows), sourced by them:
#   w PATH          PATH as a Windows program takes it: absolute and with backslashes. cygpath -w alone
#                   keeps a relative path relative, which a JVM started in another folder (the loading
#                   tests' children) would look for there.
#   wpath PATH...   the PATHs as w gives them, joined with ';': a Windows JVM's class path.
#   m PATH          PATH as CMake on Windows takes it: absolute, with its drive and forward slashes
#                   (cygpath -am). With MSYS_NO_PATHCONV set, bash hands a Windows program every
#                   argument as written: "$PWD/x" (/d/a/...) would reach it as D:\d\a\..., a folder that
#                   is not there.
# tests/hosted/check_windows_paths.sh checks them against a stand-in of cygpath.
w() {
    cygpath -aw "$1"
}
m() {
    cygpath -am "$1"
}
wpath() {
    local joined='' path converted
    for path in "$@"; do
        converted=$(w "$path") || return
        joined+="${joined:+;}$converted"
    done
    printf '%s\n' "$joined"
}
