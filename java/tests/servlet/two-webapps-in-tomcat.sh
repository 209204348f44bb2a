#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Two web applications in one Tomcat, each carrying the API jar and the natives jar in WEB-INF/lib,
# one of them redeployed: two-webapps.sh says what is asked of them.
#
# Tomcat runs from a CATALINA_BASE of its own under WORK, made afresh from the package's configuration
# (CATALINA_HOME/etc, as Debian's tomcat10 lays it out) with the one HTTP connector moved to a port
# the system picks on 127.0.0.1 and the shutdown port off; under -Xcheck:jni, with the engine given
# by -Djni_pelorn.engine and a cache folder of its own. It is stopped on every path. Its console
# output and logs are printed at the end; a SEVERE line in them fails the run, and so does Tomcat's
# report of a thread an application left running when it was undeployed. The JNI checker's and
# the JDK's warnings are caught by run-jvm-tests.sh, which runs this script.
#
# usage: two-webapps-in-tomcat.sh CATALINA_HOME JAVA WAR ENGINE WORK
set -euo pipefail
if [ "$#" -ne 5 ]; then
    echo "usage: $0 CATALINA_HOME JAVA WAR ENGINE WORK" >&2
    exit 2
fi
catalina_home=$1 java=$2 war=$3 engine=$4 work=$5

name=two-webapps
base=$work/base
console=$work/console.log
# shellcheck source=java/tests/servlet/two-webapps.sh
. "$(dirname "$0")/two-webapps.sh"

rm -rf "$work"
mkdir -p "$base/conf" "$base/logs" "$base/temp" "$base/webapps" "$base/work" "$work/cache"
cp "$catalina_home"/etc/* "$base/conf/"
# The package's HTTP connector on port 8080 becomes one on a free port of 127.0.0.1 (every other
# connector of its server.xml is commented out, which the start below checks), the shutdown port is
# off, and deployments are checked every second instead of every ten.
server_xml=$base/conf/server.xml
sed -i -e 's|<Connector port="8080" protocol="HTTP/1.1"|<Connector port="0" address="127.0.0.1" protocol="HTTP/1.1"|' \
    -e 's|<Server port="[^"]*" shutdown=|<Server port="-1" shutdown=|' \
    -e 's|<Engine name="Catalina" defaultHost="localhost">|<Engine name="Catalina" defaultHost="localhost" backgroundProcessorDelay="1">|' \
    "$server_xml"
for edit in '<Connector port="0" address="127.0.0.1"' '<Server port="-1"' 'backgroundProcessorDelay="1"'; do
    grep -q "$edit" "$server_xml" || fail "the package's $catalina_home/etc/server.xml is not as expected: no $edit after editing"
done
cp "$war" "$base/webapps/first.war"
cp "$war" "$base/webapps/second.war"

print_logs() {
    say "--- Tomcat's console ---"
    cat "$console" 2>/dev/null || true
    for log in "$base"/logs/localhost.*.log; do
        [ -s "$log" ] || continue
        say "--- ${log#"$base"/} ---"
        cat "$log"
    done
    say "--- cache folder ---"
    (cd "$work/cache" && find . | sort)
}
: >"$console"
# catalina.sh "run" ends in exec, so the process started here is Tomcat's JVM itself.
env -u JAVA_OPTS -u JRE_HOME -u CATALINA_PID -u CATALINA_OUT \
    CATALINA_HOME="$catalina_home" CATALINA_BASE="$base" JAVA_HOME="$(dirname "$(dirname "$java")")" \
    CATALINA_OPTS="-Xcheck:jni -Djni_pelorn.engine=$engine -Djni_pelorn.cache=$work/cache" \
    "$catalina_home/bin/catalina.sh" run >"$console" 2>&1 &
container_pid=$!

container_started 'Server startup in' Tomcat
# Tomcat names the handler of a connector on port 0 after the port it was given.
handlers=$(sed -n 's/.*Starting ProtocolHandler \["\([^"]*\)"\].*/\1/p' "$console")
port=$(printf '%s\n' "$handlers" | sed -n 's/^http-nio-127\.0\.0\.1-auto-[0-9]*-\([0-9][0-9]*\)$/\1/p')
if [ "$(printf '%s\n' "$handlers" | wc -l)" != 1 ] || [ -z "$port" ]; then
    fail "expected one HTTP connector on 127.0.0.1, Tomcat started: $handlers"
fi
say "Tomcat (pid $container_pid) listens on 127.0.0.1:$port"

two_webapps "$port" "$base/webapps"
grep -q 'Undeploying context \[/second\]' "$console" || fail "Tomcat did not redeploy /second/"

stop_container
# The console holds what the catalina log does; the localhost log, what the applications' own code logs.
shopt -s nullglob
if grep -n 'SEVERE' "$console" "$base"/logs/localhost.*.log; then
    fail "Tomcat logged the SEVERE lines above"
fi
# The session closes the client layer's engine, which ends its poller: an application's thread still
# running when Tomcat undeploys it is a leak Tomcat reports.
if grep -n 'appears to have started a thread' "$console" "$base"/logs/*.log; then
    fail "an application left a thread running when Tomcat undeployed it (the lines above)"
fi
say "both applications answered through the library, also after the redeployment"
