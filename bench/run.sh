#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Per-call cost of the seventeen methods: ours against the empty-native and contract floors, JNA,
# JNR-FFI and the Foreign Function API, all against a no-op engine. See bench/README.md.
#
#   bench/run.sh            the full run (5 forks, then 3 forks of one/two threads): results go to
#                           bench/results/ (results.md, summary.md, results.tsv, chart.png); takes
#                           about 12 minutes
#   bench/run.sh --quick    a sanity run of a minute; results go to build/.../bench/quick/
#
# Other options go to the driver: --forks N, --thread-forks N, --rows LIST, --contenders LIST,
# --no-threads, --no-calls, --out DIR. Publish only figures from a quiet machine: the load average
# and what other processes used of the CPUs are printed with the results.
#
#   bench/run.sh harness spin SECONDS false ROW CONTENDER
#                           one figure over and over in one JVM, for a profiler, e.g.
#                           perf record -g bench/run.sh harness spin 10 false GET_TASK_INFO_URL ours
#   bench/run.sh watch [SECONDS [ROUNDS]]
#                           what the client layer's watching costs (1,000 tasks at 10 rounds a second,
#                           against the raw calls it makes) and allocates, and its open and close;
#                           about 3.5 minutes with the defaults (10 s phases, 3 rounds)
#   bench/run.sh --surrogate [watch ...]
#                           the same with the no-op engine behind the surrogate and its x86-64 host
#                           (bench/lib-surrogate in the build): ours and the layer only, processor time of
#                           the JVM and the host; per-call results go to build/.../bench/surrogate/
# BENCH_JAVA_HOME picks the JDK (default: the newest under /usr/lib/jvm, the Foreign Function API
# needs 22 or later).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

quick=false
surrogate=false
for a in "$@"; do
    shift
    case $a in
        --surrogate) surrogate=true ;;
        --quick) quick=true; set -- "$@" "$a" ;;
        *) set -- "$@" "$a" ;;
    esac
done
targets="bench_libs trov_dlsdk trov_dlsdk_types"
$surrogate && targets="$targets bench_surrogate_libs"

# --- Debian packages: the chart, JNA, JNR-FFI ----------------------------------------------------------
need=""
command -v gnuplot >/dev/null 2>&1 || need="$need gnuplot-nox"
[ -f /usr/share/java/jna.jar ] || need="$need libjna-java"
[ -f /usr/share/java/jnr-ffi.jar ] || need="$need libjnr-ffi-java"
if [ -n "$need" ]; then
    echo "installing:$need" >&2
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $need >&2
fi

# --- native side and API jars ----------------------------------------------------------------------------
if grep -q 'add_subdirectory(bench)' CMakeLists.txt; then
    build=$root/build/dev
    cmake --preset dev -DJNI_PELORN_BENCH=ON >/dev/null
    # shellcheck disable=SC2086
    cmake --build --preset dev --target $targets >&2
else
    # The tree does not list bench/ yet: build it through a wrapper project around the tree.
    build=$root/build/bench-wrapper
    mkdir -p "$build/wrapper"
    cat >"$build/wrapper/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(jni_pelorn_bench_wrapper C CXX)
add_subdirectory($root main)
add_subdirectory($root/bench bench)
EOF
    # The surrogate's targets (its x86-64 host among them) where --surrogate asks for them.
    with_surrogate=""
    $surrogate && with_surrogate=-DJNI_PELORN_SURROGATE=ON
    # shellcheck disable=SC2086
    cmake -S "$build/wrapper" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DJNI_PELORN_TESTS=OFF $with_surrogate >/dev/null
    # shellcheck disable=SC2086
    cmake --build "$build" --target $targets >&2
fi
lib=$build/bench/lib

# --- the JDK ---------------------------------------------------------------------------------------------
feature() { sed -n 's/^JAVA_VERSION="\([0-9]*\).*/\1/p' "$1/release" 2>/dev/null; }
jdk=${BENCH_JAVA_HOME:-}
if [ -z "$jdk" ]; then
    best=0
    for d in /usr/lib/jvm/*; do
        [ -x "$d/bin/javac" ] && [ ! -L "$d" ] || continue
        v=$(feature "$d")
        [ -n "$v" ] && [ "$v" -gt "$best" ] && best=$v && jdk=$d
    done
fi
[ -n "$jdk" ] || { echo "no JDK found under /usr/lib/jvm" >&2; exit 1; }
version=$(feature "$jdk")
echo "JDK: $jdk (Java $version)" >&2

# --- Java side -------------------------------------------------------------------------------------------
j=/usr/share/java
cp="$build/java/trov_dlsdk.jar:$build/java/trov_dlsdk_types.jar:$j/jna.jar"
for jar in jnr-ffi jffi jnr-x86asm jnr-a64asm asm asm-commons asm-analysis asm-tree asm-util; do
    [ -f "$j/$jar.jar" ] && cp="$cp:$j/$jar.jar"
done
classes=$build/bench/classes
rm -rf "$classes" && mkdir -p "$classes"
"$jdk/bin/javac" --release 17 -encoding UTF-8 -Xlint:all,-processing -Werror -cp "$cp" -d "$classes" \
    $(find bench/java -name '*.java')
# The per-call figures' heap. The watching figures run with the JVM's default heap, as an application's
# poller would: with this one pre-touched, every wake-up of a thread that slept costs about a millisecond
# more on this machine, raw poller and layer alike.
heap="-Xms2g -Xmx2g -Xmn1g -XX:+AlwaysPreTouch"
flags=""
if [ "$version" -ge 22 ]; then
    "$jdk/bin/javac" --release 22 -encoding UTF-8 -Xlint:all,-restricted -Werror -cp "$classes:$cp" -d "$classes" \
        $(find bench/java-ffm -name '*.java')
    flags="--enable-native-access=ALL-UNNAMED"
fi
[ "$version" -ge 23 ] && flags="$flags --sun-misc-unsafe-memory-access=allow"

if $surrogate; then
    # The loader takes the bridge from lib-surrogate, which holds no engine, and the engine jni_pelorn.engine
    # names: the surrogate, an x86-64 library, loaded in process, whose host loads the no-op engine.
    slib=$build/bench/lib-surrogate
    flags="$flags -Djava.library.path=$slib:$lib:/usr/lib/x86_64-linux-gnu/jni -Dbench.engine=$lib/libpelorn.so"
    flags="$flags -Djni_pelorn.engine=$slib/jni_pelorn-surrogate/libpelorn.so -Dbench.surrogate=true"
else
    flags="$flags -Djava.library.path=$lib:/usr/lib/x86_64-linux-gnu/jni -Dbench.engine=$lib/libpelorn.so"
fi
flags="$flags -Djna.encoding=UTF-8 -cp $classes:$cp"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
if [ "${1:-}" = harness ]; then
    shift
    # shellcheck disable=SC2086
    exec "$jdk/bin/java" $heap $flags com.morvex.open.dlsdk.bench.Harness "$@"
fi
if [ "${1:-}" = watch ]; then
    shift
    # shellcheck disable=SC2086
    exec "$jdk/bin/java" $flags com.morvex.open.dlsdk.bench.WatchCost "$@"
fi
if $quick; then out=$build/bench/quick; else out=$root/bench/results; fi
if $surrogate; then out=$build/bench/surrogate; fi
# shellcheck disable=SC2086
exec "$jdk/bin/java" $heap $flags com.morvex.open.dlsdk.bench.Bench --out "$out" "$@"
