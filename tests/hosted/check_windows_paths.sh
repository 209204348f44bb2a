#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# The Windows steps' paths (.github/windows-paths.sh) against a stand-in of Git for Windows' cygpath
# that converts as it does: /d/... to D:\..., another absolute path under its root (here C:\msys64),
# and a relative one kept relative unless -a is given; with -m, forward slashes. w must give absolute
# paths, whatever folder a JVM is later started in, wpath must join them with ';' and fail when a
# conversion fails, and m must give CMake absolute paths with the drive and forward slashes.
#
# usage: check_windows_paths.sh SOURCE_DIR
set -u
[ "$#" -eq 1 ] || { echo "usage: $0 SOURCE_DIR" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/step"
cat >"$work/bin/cygpath" <<'STUB'
#!/usr/bin/env bash
absolute=0 windows=0 mixed=0
while [ "$#" -gt 1 ]; do
    case $1 in -*a*) absolute=1 ;; esac
    case $1 in -*w*) windows=1 ;; esac
    case $1 in -*m*) windows=1 mixed=1 ;; esac
    shift
done
path=$1
[ "$path" = unconvertible ] && { echo "cygpath: cannot convert $path" >&2; exit 1; }
[ "$absolute" = 1 ] && [ "${path#/}" = "$path" ] && path=$PWD/$path
if [ "$windows" = 1 ]; then
    if [[ $path =~ ^/([a-z])(/.*)?$ ]]; then
        drive=${BASH_REMATCH[1]^^}
        path="$drive:${BASH_REMATCH[2]:-/}"
    elif [ "${path#/}" != "$path" ]; then
        path="C:/msys64$path"
    fi
    [ "$mixed" = 1 ] || path=${path//\//\\}
fi
printf '%s\n' "$path"
STUB
chmod +x "$work/bin/cygpath"
PATH=$work/bin:$PATH
# shellcheck source=/dev/null
. "$1/.github/windows-paths.sh"
cd "$work/step" || exit 1
here=C:/msys64$PWD
here=${here//\//\\}

failed=0
check() {  # check WHAT EXPECTED GOT
    if [ "$2" = "$3" ]; then
        echo "ok: $1: $3"
    else
        printf 'FAIL: %s\n  expected: %s\n  got:      %s\n' "$1" "$2" "$3" >&2
        failed=1
    fi
}
check "a relative path, made absolute" "$here\\hosted\\lib" "$(w hosted/lib)"
check "a path of drive D" 'D:\a\jni_pelorn\hosted\java\tests.jar' "$(w /d/a/jni_pelorn/hosted/java/tests.jar)"
check "a class path, joined with ;" "$here\\a.jar;D:\\b.jar;$here\\lib\\c.jar" "$(wpath a.jar /d/b.jar lib/c.jar)"
check "a class path of one" "$here\\a.jar" "$(wpath a.jar)"
check "a relative path for CMake" "${here//\\//}/hosted/include" "$(m hosted/include)"
check "a path of drive D for CMake" 'D:/a/jni_pelorn/hosted/java/junit.jar' "$(m /d/a/jni_pelorn/hosted/java/junit.jar)"
if out=$(wpath a.jar unconvertible b.jar 2>/dev/null); then
    echo "FAIL: wpath succeeded with a path cygpath could not convert: $out" >&2
    failed=1
else
    echo "ok: wpath fails when a conversion fails"
fi
exit "$failed"
