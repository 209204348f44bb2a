#!/bin/sh
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Checks jars of Java classes: every class file in each jar has the expected major version (52: Java 8),
# but for those of a multi-release jar's META-INF/versions/N/, which have that of Java N (44 + N), and a
# module descriptor at the root (a natives jar's), which has that of Java 9 (53): Java 8 never reads it.
# Given a module name, the first jar is the installed jar API_JAR: it is that explicit module (its
# descriptor META-INF/versions/9/module-info.class), names it in its manifest too
# (Automatic-Module-Name), gives its version there (Implementation-Version, as its file name and the
# loader's classes give it), and has its sources jar (a .java for each of its top-level classes, the
# descriptor's at the root) and its Javadoc jar beside it, named API_JAR with -sources and -javadoc
# before ".jar"; each of these three carries LICENSE and NOTICE of NOTICES_DIR, unchanged, as
# META-INF/LICENSE and META-INF/NOTICE, and lists its entries as the reproducible rewrite leaves them
# (cmake/ReproducibleJar.cmake): the manifest (after its folder) first, then the module descriptors (the
# jar tool puts them there), the others in byte order, all with one time. With "-" for the module name,
# only the class versions of the jars are checked (the JVM tests and their support).
#
# usage: check_java_api_jars.sh JAR_TOOL MAJOR MODULE_NAME NOTICES_DIR API_JAR [OTHER_JAR...]
#        check_java_api_jars.sh JAR_TOOL MAJOR - JAR...
set -eu
usage() {
    echo "usage: $0 JAR_TOOL MAJOR MODULE_NAME NOTICES_DIR API_JAR [OTHER_JAR...]" >&2
    echo "       $0 JAR_TOOL MAJOR - JAR..." >&2
    exit 2
}
[ "$#" -ge 4 ] || usage
jar_tool=$1 major=$2 module=$3
if [ "$module" = - ]; then
    shift 3
else
    [ "$#" -ge 5 ] || usage
    notices=$4 api_jar=$5
    shift 4
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# unpack JAR DIR
unpack() {
    mkdir -p "$2"
    case $1 in /* | [A-Za-z]:*) j=$1 ;; *) j=$PWD/$1 ;; esac
    (cd "$2" && "$jar_tool" xf "$j")
}

n=0
for jar in "$@"; do
    n=$((n + 1))
    dir=$work/$n
    unpack "$jar" "$dir"
    count=0
    bad=$failed
    failed=0
    for class in $(cd "$dir" && find . -name '*.class' | sort); do
        count=$((count + 1))
        # Bytes 0-3: the magic number; 4-5: minor version; 6-7: major version, big-endian.
        # shellcheck disable=SC2046
        set -- $(od -An -tu1 -N8 "$dir/$class")
        if [ "$#" -ne 8 ] || [ "$1 $2 $3 $4" != "202 254 186 190" ]; then
            fail "$jar: ${class#./} is not a class file"
        else
            case $class in
                ./META-INF/versions/*/*) release=${class#./META-INF/versions/} expected=$((44 + ${release%%/*})) ;;
                ./module-info.class) expected=53 ;;
                *) expected=$major ;;
            esac
            [ $(($7 * 256 + $8)) -eq "$expected" ] ||
                fail "$jar: ${class#./} has major version $(($7 * 256 + $8)), expected $expected"
        fi
    done
    [ "$count" -gt 0 ] || fail "$jar: no class files"
    [ "$failed" -eq 1 ] || echo "$jar: $count class files, all of major version $major (module descriptors and META-INF/versions/N: of Java 9 and N)"
    [ "$bad" -eq 0 ] || failed=1
done
if [ "$module" = - ]; then
    [ "$failed" -eq 0 ] || exit 1
    exit 0
fi

# The installed jar: its module name, its sources and Javadoc jars.
manifest=$work/1/META-INF/MANIFEST.MF
if tr -d '\r' <"$manifest" | grep -q -x "Automatic-Module-Name: $module"; then
    echo "$api_jar: Automatic-Module-Name: $module"
else
    fail "$api_jar: the manifest does not name the module $module"
fi
described=$("$jar_tool" --file "$api_jar" --describe-module --release 9 | tr -d '\r')
if printf '%s\n' "$described" | grep -q "^$module jar:.*!/META-INF/versions/9/module-info.class\$"; then
    echo "$api_jar: the module $module, described in META-INF/versions/9/module-info.class"
else
    fail "$api_jar: no META-INF/versions/9/module-info.class describing the module $module: $described"
fi
# It exports the API's package and the layer's, MODULE.client, and no other (the natives modules' service
# type to those modules only); its loader's package stays its own.
exported=$(printf '%s\n' "$described" | sed -n 's/^exports //p' | LC_ALL=C sort | paste -sd' ' -)
if [ "$exported" = "$module $module.client" ] &&
    printf '%s\n' "$described" | grep -q -x "contains $module.loading"; then
    echo "$api_jar: exports $module and $module.client alone; $module.loading is its own"
else
    fail "$api_jar: exports [$exported], not $module and $module.client alone with $module.loading unexported: $described"
fi
# Its version, which its file name carries: in the manifest, and in the loader's classes, which take
# natives of that version only.
version=${api_jar##*/jni_pelorn-api-}
version=${version%.jar}
if tr -d '\r' <"$manifest" | grep -q -x "Implementation-Version: $version"; then
    echo "$api_jar: Implementation-Version: $version"
else
    fail "$api_jar: the manifest does not give the version $version as Implementation-Version"
fi
grep -q -F "$version" "$work/1/com/morvex/open/dlsdk/loading/ApiVersion.class" ||
    fail "$api_jar: ApiVersion.class does not hold the version $version"
base=${api_jar%.jar}
unpack "$base-sources.jar" "$work/sources"
for class in $(cd "$work/1" && find . -name '*.class' ! -name '*$*' | sort); do
    case $class in
        ./META-INF/versions/*/*) source=./${class#./META-INF/versions/*/} ;;
        *) source=$class ;;
    esac
    source=${source%.class}.java
    [ -f "$work/sources/$source" ] || fail "$base-sources.jar: no ${source#./}"
done
unpack "$base-javadoc.jar" "$work/javadoc"
[ -f "$work/javadoc/index.html" ] || fail "$base-javadoc.jar: no index.html"

# The notices and the entry order of the three shipped jars.
for pair in "$api_jar 1" "$base-sources.jar sources" "$base-javadoc.jar javadoc"; do
    jar=${pair% *} dir=$work/${pair##* }
    for name in LICENSE NOTICE; do
        if [ ! -f "$dir/META-INF/$name" ]; then
            fail "$jar: no META-INF/$name"
        elif ! cmp -s "$notices/$name" "$dir/META-INF/$name"; then
            fail "$jar: META-INF/$name differs from $notices/$name"
        fi
    done
    "$jar_tool" tf "$jar" | tr -d '\r' >"$work/names"
    {
        printf '%s\n' META-INF/ META-INF/MANIFEST.MF
        grep -E '(^|/)module-info.class$' "$work/names" | LC_ALL=C sort || true
        grep -v -x -e META-INF/ -e META-INF/MANIFEST.MF "$work/names" | grep -v -E '(^|/)module-info.class$' |
            LC_ALL=C sort
    } >"$work/order"
    cmp -s "$work/names" "$work/order" ||
        fail "$jar: entries not the manifest first, then the descriptors, then in byte order: $(tr '\n' ' ' <"$work/names")"
    # jar tvf: size, then the time in six words (weekday month day hh:mm:ss zone year), then the name.
    times=$("$jar_tool" tvf "$jar" | awk '{ print $2, $3, $4, $5, $6, $7 }' | sort -u | wc -l)
    [ "$times" -eq 1 ] || fail "$jar: its entries carry $times different times"
done
[ "$failed" -eq 0 ] || exit 1
echo "$base-sources.jar, $base-javadoc.jar: present"
echo "$api_jar, its sources and Javadoc jars: META-INF/LICENSE and META-INF/NOTICE as in $notices; entries in the rewritten order, one time"
