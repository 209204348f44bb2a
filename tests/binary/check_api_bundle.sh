#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Checks the OSGi headers of the API jar and of natives jars against what the jars hold:
#   - the API bundle's symbolic name is its module's name, its version the Implementation-Version, and
#     it exports the packages its module exports to all (and no other), each with that version;
#   - it imports exactly the packages outside java.* that its classes refer to (jdeps), other than its
#     own, so that a framework neither misses one at run time nor asks for one it does not use;
#   - it requires the osgi.ee capability JavaSE of the version its classes are of (MAJOR: 52 is 1.8);
#   - each natives jar is a fragment whose symbolic name is its module's name, of its own version
#     (Jni-Pelorn-Version), attached to the API bundle of that version alone, and exports, imports and
#     asks for native code nothing.
#
# usage: check_api_bundle.sh JAR_TOOL JDEPS MAJOR API_JAR [NATIVES_JAR...]
set -eu
if [ "$#" -lt 4 ]; then
    echo "usage: $0 JAR_TOOL JDEPS MAJOR API_JAR [NATIVES_JAR...]" >&2
    exit 2
fi
jar_tool=$1 jdeps=$2 major=$3 api_jar=$4
shift 4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# header JAR NAME: the value of the main manifest header NAME of JAR, its continuation lines joined.
header() {
    unzip -p "$1" META-INF/MANIFEST.MF | tr -d '\r' | awk -v name="$2" '
        /^$/ { exit }
        /^ / { if (on) value = value substr($0, 2); next }
        { on = index($0, name ": ") == 1; if (on) value = substr($0, length(name) + 3) }
        END { print value }'
}
# expect JAR NAME VALUE: header NAME of JAR is VALUE.
expect() {
    actual=$(header "$1" "$2")
    if [ "$actual" = "$3" ]; then
        echo "$1: $2: $3"
    else
        fail "$1: $2 is '$actual', expected '$3'"
    fi
}
# describe JAR [RELEASE]: the jar tool's description of the module of JAR.
describe() {
    "$jar_tool" --file "$1" --describe-module ${2:+--release "$2"} | tr -d '\r'
}
# module: the module's name in the description on standard input.
module() {
    sed -n 's/^\([^ @]*\)[^ ]* jar:.*module-info\.class$/\1/p'
}

described=$(describe "$api_jar" 9)
api_module=$(printf '%s\n' "$described" | module)
version=$(header "$api_jar" Implementation-Version)
expect "$api_jar" Bundle-ManifestVersion 2
expect "$api_jar" Bundle-SymbolicName "$api_module"
expect "$api_jar" Bundle-Version "$version"
exports=$(printf '%s\n' "$described" | sed -n 's/^exports \([^ ]*\)$/\1/p' | LC_ALL=C sort |
    sed "s/\$/;version=\"$version\"/" | paste -sd, -)
expect "$api_jar" Export-Package "$exports"

# The packages the classes of the jar's base refer to, less java.* and the jar's own.
"$jdeps" -verbose:package --multi-release base "$api_jar" | tr -d '\r' >"$work/jdeps"
own=$(awk '$2 == "->" { print $1 }' "$work/jdeps" | LC_ALL=C sort -u)
used=$(awk '$2 == "->" { print $3 }' "$work/jdeps" | grep -v '^java\.' | LC_ALL=C sort -u |
    { grep -v -x -F "$own" || true; } | paste -sd, -)
expect "$api_jar" Import-Package "$used"

if [ "$major" -le 52 ]; then java=1.$((major - 44)); else java=$((major - 44)); fi
expect "$api_jar" Require-Capability "osgi.ee;filter:=\"(&(osgi.ee=JavaSE)(version>=$java))\""

for jar in "$@"; do
    natives_version=$(header "$jar" Jni-Pelorn-Version)
    expect "$jar" Bundle-ManifestVersion 2
    expect "$jar" Bundle-SymbolicName "$(describe "$jar" | module)"
    expect "$jar" Bundle-Version "$natives_version"
    expect "$jar" Fragment-Host "$api_module;bundle-version=\"[$natives_version,$natives_version]\""
    for none in Export-Package Import-Package Require-Bundle Bundle-NativeCode; do
        expect "$jar" "$none" ""
    done
done
[ "$failed" -eq 0 ] || exit 1
echo "the API bundle and its fragments: headers as their jars hold"
