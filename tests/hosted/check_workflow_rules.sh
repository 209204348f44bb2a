#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# The project's own rules of .github/lint-workflows.cjs (actions pinned by commit, shell: bash where a
# pipe carries a result, Windows paths by .github/windows-paths.sh, no POSIX path handed to a Windows
# program with path conversion off): the hosted workflow keeps them, and a workflow breaking each
# (bad-workflow.yml) gets exactly the findings it should.
#
# usage: check_workflow_rules.sh NODE SOURCE_DIR
set -u
[ "$#" -eq 2 ] || { echo "usage: $0 NODE SOURCE_DIR" >&2; exit 2; }
node=$1 src=$2
lint=$src/.github/lint-workflows.cjs
failed=0

"$node" "$lint" --own-rules-only "$src"/.github/workflows/*.yml || failed=1

out=$("$node" "$lint" --own-rules-only "$src/tests/hosted/bad-workflow.yml")
status=$?
echo "$out"
[ "$status" -eq 1 ] || { echo "FAIL: the broken workflow passed (status $status)" >&2; failed=1; }
# The findings' step lines and what each says, in order (a POSIX path handed to a Windows program with
# the word it was found in).
expected='10 is not pinned
12 is not pinned
14 has a pipe but runs without shell: bash
27 cygpath -w keeps a relative path relative
30 calls w, wpath or m without sourcing
43 POSIX path: cmake ... -DJNI_PELORN_NLOHMANN_ROOT=$PWD/hosted/include
43 POSIX path: cmake ... -DJNI_PELORN_JUNIT_JAR=$PWD/hosted/java/junit-console-java8.jar
48 POSIX path: sh ... -Djava.library.path=$PWD/hosted/lib
48 POSIX path: ctest ... --test-dir=/d/a/build
48 POSIX path: java ... /tmp/tool.jar
67 POSIX path: cmake ... -DROOT=$PWD/hosted/include'
got=$(echo "$out" | sed -n \
    -e 's/^.*step at line \([0-9]*\): .*\(is not pinned\|has a pipe but runs without shell: bash\|cygpath -w keeps a relative path relative\|calls w, wpath or m without sourcing\).*$/\1 \2/p' \
    -e 's/^.*step at line \([0-9]*\): hands a Windows program a POSIX path with path conversion off (MSYS_NO_PATHCONV): \(.*\): use w, wpath or m .*$/\1 POSIX path: \2/p')
if [ "$got" != "$expected" ]; then
    printf 'FAIL: findings of the broken workflow\n  expected:\n%s\n  got:\n%s\n' "$expected" "$got" >&2
    failed=1
fi
exit "$failed"
