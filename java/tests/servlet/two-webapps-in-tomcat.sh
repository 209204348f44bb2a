#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Two web applications in one Tomcat, each carrying the API jar and the natives jar in WEB-INF/lib:
# both must answer through the library, each from a class loader of its own; then the second is
# redeployed (a new class loader while the old one may not have been collected yet) and both must
# answer again.
#
# Tomcat runs from a CATALINA_BASE of its own under WORK, made afresh from the package's configuration
# (CATALINA_HOME/etc, as Debian's tomcat10 lays it out) with the one HTTP connector moved to a port
# the system picks on 127.0.0.1 and the shutdown port off; under -Xcheck:jni, with the engine given
# by -Djni_pelorn.engine and a cache folder of its own. It is stopped on every path. Its console
# output and logs are printed at the end; a SEVERE line in them fails the run. The JNI checker's and
# the JDK's warnings are caught by run-jvm-tests.sh, which runs this script.
#
# usage: two-webapps-in-tomcat.sh CATALINA_HOME JAVA WAR ENGINE WORK
set -euo pipefail
if [ "$#" -ne 5 ]; then
    echo "usage: $0 CATALINA_HOME JAVA WAR ENGINE WORK" >&2
    exit 2
fi
catalina_home=$1 java=$2 war=$3 engine=$4 work=$5

say() { echo "two-webapps: $*"; }
fail() {
    echo "two-webapps: FAILED: $*" >&2
    exit 1
}

base=$work/base
console=$work/console.log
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

tomcat_pid=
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
stop_tomcat() {
    [ -n "$tomcat_pid" ] || return 0
    kill -TERM "$tomcat_pid" 2>/dev/null || true
    for _ in $(seq 1 120); do
        kill -0 "$tomcat_pid" 2>/dev/null || break
        sleep 0.5
    done
    if kill -0 "$tomcat_pid" 2>/dev/null; then
        say "Tomcat did not stop within 60 s of SIGTERM; killing it"
        kill -KILL "$tomcat_pid" 2>/dev/null || true
    fi
    wait "$tomcat_pid" 2>/dev/null || true
    tomcat_pid=
}
on_exit() {
    status=$?
    stop_tomcat
    print_logs
    exit "$status"
}
trap on_exit EXIT
# Killed (by ctest's timeout, say), the script still stops Tomcat on its way out.
trap 'exit 143' TERM INT HUP

: >"$console"
# catalina.sh "run" ends in exec, so the process started here is Tomcat's JVM itself.
env -u JAVA_OPTS -u JRE_HOME -u CATALINA_PID -u CATALINA_OUT \
    CATALINA_HOME="$catalina_home" CATALINA_BASE="$base" JAVA_HOME="$(dirname "$(dirname "$java")")" \
    CATALINA_OPTS="-Xcheck:jni -Djni_pelorn.engine=$engine -Djni_pelorn.cache=$work/cache" \
    "$catalina_home/bin/catalina.sh" run >"$console" 2>&1 &
tomcat_pid=$!

for _ in $(seq 1 240); do
    grep -q 'Server startup in' "$console" && break
    kill -0 "$tomcat_pid" 2>/dev/null || fail "Tomcat ended while starting"
    sleep 0.5
done
grep -q 'Server startup in' "$console" || fail "Tomcat did not start within 120 s"
# Tomcat names the handler of a connector on port 0 after the port it was given.
handlers=$(sed -n 's/.*Starting ProtocolHandler \["\([^"]*\)"\].*/\1/p' "$console")
port=$(printf '%s\n' "$handlers" | sed -n 's/^http-nio-127\.0\.0\.1-auto-[0-9]*-\([0-9][0-9]*\)$/\1/p')
if [ "$(printf '%s\n' "$handlers" | wc -l)" != 1 ] || [ -z "$port" ]; then
    fail "expected one HTTP connector on 127.0.0.1, Tomcat started: $handlers"
fi
say "Tomcat (pid $tomcat_pid) listens on 127.0.0.1:$port"

# ask APP: sets status and body to the answer of GET /APP/ (HTTP/1.0, so the body is never chunked).
ask() {
    local answer
    # shellcheck disable=SC2016 # the inner shell expands its own arguments
    answer=$(timeout 30 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" &&
        printf "GET /%s/ HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n" "$2" >&3 && cat <&3' _ "$port" "$1" | tr -d '\r') ||
        { status=none body=; return 0; }
    status=$(printf '%s\n' "$answer" | sed -n '1s/^HTTP\/1\.[01] \([0-9]*\).*/\1/p')
    body=$(printf '%s\n' "$answer" | sed '1,/^$/d')
}

# check APP: asks APP and checks that every call of its session went through the library and
# returned what the engine answers; sets loader to the identity of the class loader that answered.
check() {
    ask "$1"
    say "GET /$1/: status $status"
    printf '%s\n' "$body" | sed 's/^/    /'
    [ "$status" = 200 ] || fail "/$1/ did not answer through the library (status $status)"
    loader=$(printf '%s\n' "$body" | sed -n 's/^loader=//p')
    local expected
    expected="app=/$1
version=0 pelorn-standin 1.0.0
init=0
login=0 welcome /$1
createP2spTask=0
getTaskInfo=0 {\"url\":\"https://downloads.example.com/$1.bin\"}
getUnfinishedTask=0 1
deleteTask=0
uninit=0"
    [ "$(printf '%s\n' "$body" | grep -v '^loader=')" = "$expected" ] ||
        fail "/$1/ answered otherwise than expected:
$expected"
}

check first
first_loader=$loader
check second
second_loader=$loader
[ "$first_loader" != "$second_loader" ] || fail "both applications answered from one class loader ($loader)"

# Redeploy the second application: a war newer than the one deployed is undeployed and deployed again.
say "redeploying /second/"
touch -d '+2 seconds' "$base/webapps/second.war"
for _ in $(seq 1 120); do
    ask second
    [ "$status" = 200 ] && [ "$(printf '%s\n' "$body" | sed -n 's/^loader=//p')" != "$second_loader" ] && break
    [ "$status" = 500 ] && break
    sleep 0.5
done
grep -q 'Undeploying context \[/second\]' "$console" || fail "Tomcat did not redeploy /second/"
check second
[ "$loader" != "$second_loader" ] || fail "/second/ still answers from its first class loader after the redeployment"
check first
[ "$loader" = "$first_loader" ] || fail "/first/ answers from another class loader, though only /second/ was redeployed"

stop_tomcat
# The console holds what the catalina log does; the localhost log, what the applications' own code logs.
shopt -s nullglob
if grep -n 'SEVERE' "$console" "$base"/logs/localhost.*.log; then
    fail "Tomcat logged the SEVERE lines above"
fi
say "both applications answered through the library, also after the redeployment"
