# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# shellcheck shell=bash
# What the servlet-container tests ask of the container they started (sourced by
# two-webapps-in-tomcat.sh and two-webapps-in-jetty.sh): the web application engine-session.war deployed
# twice, as WEBAPPS/first.war and WEBAPPS/second.war, each carrying the API jar and the natives jar in
# WEB-INF/lib. Both must answer through the library, each from a class loader of its own; then the
# second is redeployed (its war touched: a new class loader while the old one may not have been
# collected yet) and both must answer again, the first still from its class loader.
#
# Sourced after setting name (which starts each line it prints) and console (the file of the
# container's output), it defines say and fail, stops the container on every way out (then calling
# print_logs, which the script defines, and keeping the status), and defines
#   container_started TEXT WHAT  waits up to 120 s for TEXT in the console of the container (WHAT)
#                                whose process is container_pid (set by the script after starting it)
#   stop_container               stops that process (SIGTERM, after 60 s SIGKILL) and waits for it
#   two_webapps PORT WEBAPPS     the checks above against the container listening on 127.0.0.1:PORT.

: "${name:?set by the script that sources this}" "${console:?set by the script that sources this}"

say() { echo "$name: $*"; }
fail() {
    echo "$name: FAILED: $*" >&2
    exit 1
}

container_pid=
container_started() {
    for _ in $(seq 1 240); do
        grep -q "$1" "$console" && return 0
        kill -0 "$container_pid" 2>/dev/null || fail "$2 ended while starting"
        sleep 0.5
    done
    fail "$2 did not start within 120 s"
}
stop_container() {
    [ -n "$container_pid" ] || return 0
    kill -TERM "$container_pid" 2>/dev/null || true
    for _ in $(seq 1 120); do
        kill -0 "$container_pid" 2>/dev/null || break
        sleep 0.5
    done
    if kill -0 "$container_pid" 2>/dev/null; then
        say "the container did not stop within 60 s of SIGTERM; killing it"
        kill -KILL "$container_pid" 2>/dev/null || true
    fi
    wait "$container_pid" 2>/dev/null || true
    container_pid=
}
on_exit() {
    status=$?
    stop_container
    ! declare -F print_logs >/dev/null || print_logs
    exit "$status"
}
trap on_exit EXIT
# Killed (by ctest's timeout, say), the script still stops the container on its way out.
trap 'exit 143' TERM INT HUP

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

# check APP: asks APP and checks that its session (EngineSession) went through the library as the
# stand-in engine answers, in application /APP; sets loader to the identity of the class loader that
# answered.
check() {
    ask "$1"
    say "GET /$1/: status $status"
    printf '%s\n' "$body" | sed 's/^/    /'
    [ "$status" = 200 ] || fail "/$1/ did not answer through the library (status $status)"
    [ "$(printf '%s\n' "$body" | sed -n '1p;$p')" = "app=/$1
session=ok" ] || fail "/$1/ answered otherwise than expected"
    loader=$(printf '%s\n' "$body" | sed -n 's/^loader=//p')
}

two_webapps() {
    port=$1
    local webapps=$2 first_loader second_loader
    check first
    first_loader=$loader
    check second
    second_loader=$loader
    [ "$first_loader" != "$second_loader" ] || fail "both applications answered from one class loader ($loader)"

    # A war newer than the one deployed is undeployed and deployed again.
    say "redeploying /second/"
    touch -d '+2 seconds' "$webapps/second.war"
    for _ in $(seq 1 120); do
        ask second
        [ "$status" = 200 ] && [ "$(printf '%s\n' "$body" | sed -n 's/^loader=//p')" != "$second_loader" ] && break
        [ "$status" = 500 ] && break
        sleep 0.5
    done
    check second
    [ "$loader" != "$second_loader" ] || fail "/second/ still answers from its first class loader after the redeployment"
    check first
    [ "$loader" = "$first_loader" ] || fail "/first/ answers from another class loader, though only /second/ was redeployed"
}
