#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#
# Time from a JVM's start to its first call through the library, the library (and the stand-in engine)
# loaded from a folder of java.library.path, or taken from the natives jar on the class path with a warm
# cache (the copy there checked against its SHA-256, then loaded) and with a cold one (extracted first).
# Each way runs RUNS fresh JVMs; hyperfine gives the median wall time of each, and the JVMs themselves
# print how long the first use of the class took, from loading to the call's return (median of RUNS).
#
#   bench/startup.sh [RUNS]     default 40
#
# BENCH_JAVA picks the java (default: Debian's JDK 17, which the JVM tests run on). Uses the dev build's
# library without its debug information (90 KB; BENCH_KEEP_DEBUG=1 keeps it: 1.7 MB; the release build's
# is 390 KB: the check's hashing time follows the size) in a natives jar of its own, and the stand-in engine from a folder of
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
cmake --build --preset dev --target jni_pelorn_test_natives trov_dlsdk trov_dlsdk_types >&2
java=${BENCH_JAVA:-/usr/lib/jvm/java-17-openjdk-amd64/bin/java}
[ -x "$java" ] || java=$(command -v java)
api=$build/java/trov_dlsdk.jar:$build/java/trov_dlsdk_types.jar
platform=$(ls "$build"/java/test-natives-with-engine-*.jar | sed 's/.*test-natives-with-engine-\(.*\)\.jar/\1/')

work=$build/bench-startup
rm -rf "$work"
mkdir -p "$work/classes" "$work/lib" "$work/engine"
javac --release 8 -encoding UTF-8 -Xlint:all -Werror -cp "$api" -d "$work/classes" bench/startup/FirstCall.java 2>&1 |
    grep -v 'source value 8 is obsolete\|target value 8 is obsolete\|To suppress warnings about obsolete' >&2 || true
# java.library.path: the library and the engine in one folder. Class path: the library in a natives
# jar, the engine alone in a folder of java.library.path.
if [ "${BENCH_KEEP_DEBUG:-0}" = 1 ]; then
    cp "$build/lib/libjni_pelorn.so" "$work/lib/"
else
    strip --strip-debug -o "$work/lib/libjni_pelorn.so" "$build/lib/libjni_pelorn.so"
fi
cp "$build/lib/libpelorn.so" "$work/lib/"
cp "$build/lib/libpelorn.so" "$work/engine/"
natives=$work/jni_pelorn-api-natives-$platform.jar
bash release/natives-jar.sh --out "$natives" --platform "$platform" --version 0.0.0-bench --date 2026-01-01T00:00:00Z \
    "$work/lib/libjni_pelorn.so"
cp=$work/classes:$api
main=com.morvex.open.dlsdk.bench.startup.FirstCall
path_run="$java -Djava.library.path=$work/lib -cp $cp $main"
warm_run="$java -Djava.library.path=$work/engine -Djni_pelorn.cache=$work/warm -cp $natives:$cp $main"
cold_run="$java -Djava.library.path=$work/engine -Djni_pelorn.cache=$work/cold -cp $natives:$cp $main"
none_run="$java -cp $cp $main none"
$warm_run >/dev/null  # warms the cache

echo "java: $("$java" -version 2>&1 | head -1); library $(stat -c %s "$work/lib/libjni_pelorn.so") bytes; load average: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) CPUs" \
    | tee "$work/summary.txt"
hyperfine -N --style basic --warmup 3 --runs "$runs" --export-json "$work/wall.json" \
    -n "no call (JVM start-up)" "$none_run" \
    -n "java.library.path" "$path_run" \
    -n "class path, warm cache" "$warm_run" >&2
hyperfine -N --style basic --warmup 1 --runs "$runs" --export-json "$work/cold.json" --prepare "rm -rf $work/cold" \
    -n "class path, cold cache" "$cold_run" >&2

# In the JVM: from the first use of the class to the first call's return.
inside() {
    i=0
    while [ $i -lt "$runs" ]; do
        [ "$1" = cold ] && rm -rf "$work/cold"
        eval "\$${1}_run" | sed -n 's/^first-call-us //p'
        i=$((i + 1))
    done | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
python3 - "$work/wall.json" "$work/cold.json" "$(inside path)" "$(inside warm)" "$(inside cold)" <<'PY' | tee -a "$work/summary.txt"
import json, sys
rows = json.load(open(sys.argv[1]))["results"] + json.load(open(sys.argv[2]))["results"]
inside = {"java.library.path": sys.argv[3], "class path, warm cache": sys.argv[4], "class path, cold cache": sys.argv[5]}
print("| way | median wall time, start to exit (ms) | min-max (ms) | first use of the class to the call's return, median (ms) |")
print("|---|---:|---:|---:|")
for r in rows:
    us = inside.get(r["command"])
    print("| %s | %.1f | %.1f-%.1f | %s |" % (r["command"], r["median"] * 1000, r["min"] * 1000, r["max"] * 1000,
                                          "-" if us is None else "%.1f" % (float(us) / 1000)))
PY
