#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#
# Time from a JVM's start to its first call through the library, the library (and the stand-in engine)
# loaded from a folder of java.library.path, or taken from the natives jar on the class path with a warm
# cache (the copy there checked against the size and CRC-32 the API jar records, then loaded, no jar
# opened) and with a cold one (extracted from the jar and checked against the same as it is written).
# Each way runs RUNS fresh JVMs; hyperfine gives the median wall time of each, and the JVMs themselves
# print how long the first use of the class took, from loading to the call's return (median of RUNS).
# The ways run side by side in one run, so that they share the machine's load, which the summary gives.
#
#   bench/startup.sh [RUNS]     default 40
#
# BENCH_JAVA picks the java (default: Debian's JDK 17, which the JVM tests run on). Uses the release
# build's library and API jar (preset linux-release, as shipped: the API jar records that library) in a
# natives jar of the project's version, and the stand-in engine of the dev build from a folder of
# java.library.path, as a user with an engine of their own would. Installs hyperfine (a Debian package)
# when it is missing. Results go to build/dev/bench-startup/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-40}

if ! command -v hyperfine >/dev/null 2>&1; then
    echo "installing: hyperfine" >&2
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq hyperfine >&2
fi

build=$root/build/dev
cmake --preset dev >/dev/null
cmake --build --preset dev --target jni_pelorn_test_natives pelorn >&2
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release --target jni_pelorn jni_pelorn_api >&2
release=$root/build/linux-release/lib/libjni_pelorn.so
java=${BENCH_JAVA:-/usr/lib/jvm/java-17-openjdk-amd64/bin/java}
[ -x "$java" ] || java=$(command -v java)
platform=$(ls "$build"/java/test-natives-with-engine-*.jar | sed 's/.*test-natives-with-engine-\(.*\)\.jar/\1/')
# The release build's API jar, of the version its natives must be.
api=$(ls "$root"/build/linux-release/java/jni_pelorn-api-*[0-9].jar)
version=$(echo "$api" | sed 's/.*jni_pelorn-api-\(.*\)\.jar/\1/')

work=$build/bench-startup
rm -rf "$work"
mkdir -p "$work/classes" "$work/lib" "$work/engine"
javac --release 8 -encoding UTF-8 -Xlint:all -Werror -cp "$api" -d "$work/classes" bench/startup/FirstCall.java 2>&1 |
    grep -v 'source value 8 is obsolete\|target value 8 is obsolete\|To suppress warnings about obsolete' >&2 || true
# java.library.path: the library and the engine in one folder. Class path: the library in a natives
# jar of the version the API classes take, the engine alone in a folder of java.library.path.
cp "$release" "$work/lib/"
cp "$build/lib/libpelorn.so" "$work/lib/"
cp "$build/lib/libpelorn.so" "$work/engine/"
natives=$work/jni_pelorn-api-$version-natives-$platform.jar
bash release/natives-jar.sh --out "$natives" --platform "$platform" --version "$version" --date 2026-01-01T00:00:00Z \
    --api "$api" "$work/lib/libjni_pelorn.so"
cp=$work/classes:$api
main=com.morvex.open.dlsdk.bench.startup.FirstCall
path_run="$java -Djava.library.path=$work/lib -cp $cp $main"
warm_run="$java -Djava.library.path=$work/engine -Djni_pelorn.cache=$work/warm -cp $natives:$cp $main"
cold_run="$java -Djava.library.path=$work/engine -Djni_pelorn.cache=$work/cold -cp $natives:$cp $main"
none_run="$java -cp $cp $main none"
$warm_run >/dev/null  # warms the cache
# The warm way must take the warm start: the copy found by the API jar's record, no jar opened.
$java -Djni_pelorn.debug=true -Djava.library.path=$work/engine -Djni_pelorn.cache=$work/warm -cp $natives:$cp $main 2>&1 |
    grep -q '^jni_pelorn: warm start: ' || { echo "startup: the warm way takes no warm start" >&2; exit 1; }

echo "java: $("$java" -version 2>&1 | head -1); library $(stat -c %s "$work/lib/libjni_pelorn.so") bytes; load average: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) CPUs" \
    | tee "$work/summary.txt"
hyperfine -N --style basic --warmup 3 --runs "$runs" --export-json "$work/wall.json" \
    -n "no call (JVM start-up)" "$none_run" \
    -n "java.library.path" "$path_run" \
    -n "class path, warm cache" "$warm_run" >&2
hyperfine -N --style basic --warmup 1 --runs "$runs" --export-json "$work/cold.json" --prepare "rm -rf $work/cold" \
    -n "class path, cold cache" "$cold_run" >&2

# In the JVM: from the first use of the class to the first call's return.
# The three ways in turn, round by round, so that a change of the machine's load falls on all of them.
rounds() {
    i=0
    while [ $i -lt "$runs" ]; do
        for way in path warm cold; do
            [ $way = cold ] && rm -rf "$work/cold"
            eval "\$${way}_run" | sed -n "s/^first-call-us /$way /p"
        done
        i=$((i + 1))
    done >"$work/inside.txt"
}
rounds
median() {
    sed -n "s/^$1 //p" "$work/inside.txt" | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$work/summary.txt"
python3 - "$work/wall.json" "$work/cold.json" "$(median path)" "$(median warm)" "$(median cold)" <<'PY' | tee -a "$work/summary.txt"
import json, sys
rows = json.load(open(sys.argv[1]))["results"] + json.load(open(sys.argv[2]))["results"]
inside = {"java.library.path": sys.argv[3], "class path, warm cache": sys.argv[4], "class path, cold cache": sys.argv[5]}
# The CPU time of a JVM (user and system, mean) changes less with the machine's load than its wall time.
print("| way | median wall time, start to exit (ms) | min-max (ms) | CPU time of the JVM, mean (ms) | first use of the class to the call's return, median (ms) |")
print("|---|---:|---:|---:|---:|")
for r in rows:
    us = inside.get(r["command"])
    print("| %s | %.1f | %.1f-%.1f | %.1f | %s |" % (r["command"], r["median"] * 1000, r["min"] * 1000, r["max"] * 1000,
                                                  (r["user"] + r["system"]) * 1000,
                                                  "-" if us is None else "%.1f" % (float(us) / 1000)))
path = float(sys.argv[3]) / 1000
print()
print("inside the JVM, against java.library.path: warm cache %+.1f ms, cold cache %+.1f ms"
      % (float(sys.argv[4]) / 1000 - path, float(sys.argv[5]) / 1000 - path))
PY
