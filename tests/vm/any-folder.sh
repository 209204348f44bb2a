#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#
# The test machine (testenv/vm/run-in-vm), the Windows layer's runner (testenv/win32/run-wine) and the
# i386 JVM (testenv/i686/java-i386), started from a fresh folder under /tmp, which the machine covers
# with a /tmp of its own, with TMPDIR inside that folder, beside it under /tmp and outside /tmp: each
# must see and write the folder, find TMPDIR, and give back the command's output and exit status.
#
# usage: any-folder.sh FOLDER_PROBE_EXE     (tests/vm/folder_probe.c built for Windows)
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
probe_exe=$(realpath "$1")

# The folder under /tmp, a TMPDIR beside it and one outside /tmp.
dir=$(mktemp -d /tmp/jni_pelorn-any-folder.XXXXXX) || exit 1
beside=$(mktemp -d /tmp/jni_pelorn-any-folder-tmp.XXXXXX) || exit 1
away=$(mktemp -d /var/tmp/jni_pelorn-any-folder.XXXXXX) || exit 1
logs=$(mktemp -d /var/tmp/jni_pelorn-any-folder-logs.XXXXXX) || exit 1
trap 'rm -rf "$dir" "$dir.link" "$beside" "$away" "$logs"' EXIT
mkdir "$dir/sub" "$dir/tmp"
ln -s "$dir" "$dir.link"
printf 'read from the host\n' >"$dir/in.txt"

failures=0
# check NAME STATUS STDOUT [STDERR_LINE]: the last run's status and standard output must be these,
# and its standard error must hold STDERR_LINE (Wine and the JVM may add lines of their own).
check() {
  local name=$1 want_status=$2 want_out=$3 want_err=$4 bad=
  [ "$status" = "$want_status" ] || bad+=" status $status, not $want_status;"
  [ "$(cat "$logs/out")" = "$want_out" ] || bad+=" standard output differs;"
  [ -z "$want_err" ] || grep -qxF -- "$want_err" "$logs/err" || bad+=" no line '$want_err' on standard error;"
  if [ -n "$bad" ]; then
    echo "FAIL $name:$bad"
    echo "--- wanted standard output:"
    printf '%s\n' "$want_out"
    echo "--- standard output:"
    cat "$logs/out"
    echo "--- standard error:"
    cat "$logs/err"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}
# run FOLDER TMPDIR COMMAND...: COMMAND from FOLDER with TMPDIR, into $logs and $status.
run() {
  local folder=$1 tmp=$2
  shift 2
  (cd "$folder" && TMPDIR=$tmp "$@") </dev/null >"$logs/out" 2>"$logs/err"
  status=$?
}

# The machine itself. Each case: working folder, TMPDIR, whether TMPDIR must be on the machine's own
# tmpfs (inode numbers that 32-bit programs can take), the input file from that folder.
in_machine='cat "$1"
echo "written in the machine" >"$2" && cat "$2"
echo "in $PWD"
t=$(mktemp "$TMPDIR/probe.XXXXXX") && echo "made a file in TMPDIR"
if [ "$3" = own ]; then
  [ "$(stat -c %i "$TMPDIR")" -lt 4294967296 ] && [ -z "$(ls -A "$TMPDIR" | grep -v "^${t##*/}$")" ] &&
    echo "TMPDIR is empty and 32-bit programs can take its inode numbers"
fi
echo "to standard error" >&2
exit 7'
cases=(
  "$dir|$dir/tmp|own|in.txt"
  "$dir.link/sub|$beside|own|../in.txt"
  "$dir/sub|$away|host|../in.txt"
)
for c in "${cases[@]}"; do
  IFS='|' read -r folder tmp own input <<<"$c"
  want="read from the host
written in the machine
in $folder
made a file in TMPDIR"
  [ "$own" = own ] && want+="
TMPDIR is empty and 32-bit programs can take its inode numbers"
  run "$folder" "$tmp" "$root/testenv/vm/run-in-vm" sh -c "$in_machine" sh "$input" written.txt "$own"
  check "run-in-vm from $folder, TMPDIR $tmp" 7 "$want" "to standard error"
  if [ -e "$dir/written.txt" ] || [ -e "$dir/sub/written.txt" ]; then
    echo "FAIL run-in-vm from $folder: what the machine wrote reached the host"
    failures=$((failures + 1))
  fi
done

# A machine stopped before its command ends: status 125 and the console's log.
run "$dir" "$beside" env JNI_PELORN_VM_TIMEOUT=1 "$root/testenv/vm/run-in-vm" true
check "run-in-vm stopped" 125 "" "run-in-vm: the test machine did not run the command to its end; qemu said:"

# A Windows program from that folder, under Wine: it reads the host's file, writes one beside it that
# a second program of the same call reads back, and the first status other than 0 comes back.
cp "$probe_exe" "$dir/folder_probe.exe"
run "$dir" "$beside" "$root/testenv/win32/run-wine" folder_probe.exe in.txt out.txt 0 \
  --then folder_probe.exe out.txt out2.txt 5
check "run-wine from $dir, TMPDIR $beside" 5 "read from the host
written by folder_probe" "run-wine: folder_probe.exe exited with 5"

# A class from that folder on the i386 JVM.
javac=/usr/lib/jvm/java-17-openjdk-amd64/bin/javac
[ -x "$javac" ] || javac=javac
"$javac" --release 8 -d "$dir/classes" "$here/FolderProbe.java" || exit 1
run "$dir" "$away" "$root/testenv/i686/java-i386" -Xcheck:jni -cp classes FolderProbe in.txt out.txt 3
check "java-i386 from $dir, TMPDIR $away" 3 "data model 32
read from the host
written by FolderProbe" ""

[ "$failures" -eq 0 ] || { echo "$failures of the runs above failed"; exit 1; }
