#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Two web applications in one embedded Jetty 9, each carrying the API jar and the natives jar in
# WEB-INF/lib, one of them redeployed: two-webapps.sh says what is asked of them.
#
# Jetty is embedded by JettyHost (its deployment manager watching WORK/webapps), run on the class path
# CLASSPATH by JAVA under -Xcheck:jni, with the engine given by -Djni_pelorn.engine, a cache folder and
# a temporary folder (where Jetty unpacks the wars) of its own. It is stopped on every path. Its output
# is printed at the end; a WARN line of Jetty's log in it fails the run. The JNI checker's and the JDK's
# warnings are caught by run-jvm-tests.sh, which runs this script.
#
# usage: two-webapps-in-jetty.sh JAVA CLASSPATH WAR ENGINE WORK
set -euo pipefail
if [ "$#" -ne 5 ]; then
    echo "usage: $0 JAVA CLASSPATH WAR ENGINE WORK" >&2
    exit 2
fi
java=$1 classpath=$2 war=$3 engine=$4 work=$5
name=two-webapps-jetty
console=$work/console.log
# shellcheck source=java/tests/servlet/two-webapps.sh
. "$(dirname "$0")/two-webapps.sh"

rm -rf "$work"
mkdir -p "$work/webapps" "$work/tmp" "$work/cache"
cp "$war" "$work/webapps/first.war"
cp "$war" "$work/webapps/second.war"

print_logs() {
    say "--- Jetty's output ---"
    cat "$console" 2>/dev/null || true
    say "--- cache folder ---"
    (cd "$work/cache" && find . | sort)
}
: >"$console"
"$java" -Xcheck:jni -Djni_pelorn.engine="$engine" -Djni_pelorn.cache="$work/cache" -Djava.io.tmpdir="$work/tmp" \
    -cp "$classpath" com.morvex.open.dlsdk.servlet.jetty.JettyHost "$work/webapps" >"$console" 2>&1 &
container_pid=$!
container_started 'jetty-host: listening on' Jetty
port=$(sed -n 's/^jetty-host: listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$console")
[ -n "$port" ] || fail "Jetty named no port"
say "Jetty (pid $container_pid) listens on 127.0.0.1:$port"

two_webapps "$port" "$work/webapps"

stop_container
if grep -n ':WARN:' "$console"; then
    fail "Jetty logged the WARN lines above"
fi
say "both applications answered through the library, also after the redeployment"
