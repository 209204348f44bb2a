#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Every shell script CMake writes keeps LF line ends on Windows too, where the hosted jobs run it with
# Git for Windows' sh: CMake writes CRLF there unless told otherwise, and a line continued with '\'
# before a CR is not proven to continue. In the project's CMake files (CMakeLists.txt, *.cmake), each
# call of configure_file, file(GENERATE ...) or file(CONFIGURE ...) that names a shell script (.sh,
# .sh.in, .sh.genex) must say NEWLINE_STYLE UNIX (or LF). Comments are not code. A fixture written
# here, the soak's calls as they were and calls that keep the rule, gets exactly its findings.
#
# usage: check_generated_scripts.sh SOURCE_DIR
set -u
[ "$#" -eq 1 ] || { echo "usage: $0 SOURCE_DIR" >&2; exit 2; }

# scan FILE...: prints FILE:LINE of each call that writes a shell script without the newline style.
scan() {
    awk '
        # The parentheses a piece of code opens, less those it closes.
        function depth(text,    opened, closed) {
            opened = gsub(/\(/, "(", text); closed = gsub(/\)/, ")", text)
            return opened - closed
        }
        # The line up to a comment: a "#" outside a quoted argument, which may span lines.
        function uncommented(text,    i, c, out) {
            out = ""
            for (i = 1; i <= length(text); i++) {
                c = substr(text, i, 1)
                if (quoted && c == "\\") { out = out c substr(text, i + 1, 1); i++; continue }
                if (c == "\"") quoted = !quoted
                else if (c == "#" && !quoted) break
                out = out c
            }
            return out
        }
        FNR == 1 { call = ""; open = 0; quoted = 0 }
        { code = uncommented($0) }
        call == "" && code ~ /(^|[^A-Za-z0-9_])(configure_file|file)[ \t]*\(/ {
            call = code; line = FNR; open = depth(code)
            if (open > 0) next
        }
        call != "" && open > 0 { call = call " " code; open += depth(code); if (open > 0) next }
        call != "" {
            if (call ~ /(configure_file[ \t]*\(|file[ \t]*\([ \t]*(GENERATE|CONFIGURE)[ \t])/ &&
                call ~ /\.sh([. \t")$]|$)/ && call !~ /NEWLINE_STYLE[ \t]+(UNIX|LF)/) {
                printf "%s:%d: writes a shell script without NEWLINE_STYLE UNIX: %s\n", FILENAME, line, call
            }
            call = ""
        }
    ' "$@"
}

failed=0
files=$(find "$1" -path "$1/build" -prune -o -type f \( -name CMakeLists.txt -o -name '*.cmake' \) -print | sort)
[ -n "$files" ] || { echo "FAIL: no CMake file under $1" >&2; exit 1; }
# shellcheck disable=SC2086
found=$(scan $files)
if [ -n "$found" ]; then
    printf 'FAIL: %s\n' "$found" >&2
    failed=1
else
    echo "ok: every shell script CMake writes keeps LF line ends ($(echo "$files" | wc -l) CMake files)"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/CMakeLists.txt" <<'FIXTURE'
configure_file(run-soak.sh.in ${CMAKE_CURRENT_BINARY_DIR}/run-soak.sh.genex @ONLY)
file(GENERATE OUTPUT ${_run_soak} INPUT ${CMAKE_CURRENT_BINARY_DIR}/run-soak.sh.genex)
file(GENERATE OUTPUT $<CONFIG>/run.sh
     CONTENT "#!/bin/sh\nexec java \\\n  -cp x Main\n")
configure_file(run.sh.in run.sh @ONLY NEWLINE_STYLE UNIX)  # NEWLINE_STYLE in a comment: nothing
file(GENERATE OUTPUT run.sh INPUT run.sh.genex
     NEWLINE_STYLE LF)
file(CONFIGURE OUTPUT manifest.txt CONTENT "Main-Class: x\n")
file(WRITE notes.sh "written as given")
# configure_file(old.sh.in old.sh)
FIXTURE
expected="$work/CMakeLists.txt:1
$work/CMakeLists.txt:2
$work/CMakeLists.txt:3"
got=$(scan "$work/CMakeLists.txt" | cut -d: -f1,2)
if [ "$got" = "$expected" ]; then
    echo "ok: the fixture's calls that write a script without the newline style, and only those"
else
    printf 'FAIL: findings of the fixture\n  expected:\n%s\n  got:\n%s\n' "$expected" "$got" >&2
    failed=1
fi
exit "$failed"
