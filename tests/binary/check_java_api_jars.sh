#!/bin/sh
# Checks the jars that hold the Java API classes: every class file in each jar has the expected major
# version (52: Java 8), and the installed jar API_JAR names its module in its manifest
# (Automatic-Module-Name) and has its sources jar (a .java for each of its top-level classes) and its
# Javadoc jar beside it, named API_JAR with -sources and -javadoc before ".jar".
#
# usage: check_java_api_jars.sh JAR_TOOL MAJOR MODULE_NAME API_JAR [OTHER_JAR...]
set -eu
if [ "$#" -lt 4 ]; then
    echo "usage: $0 JAR_TOOL MAJOR MODULE_NAME API_JAR [OTHER_JAR...]" >&2
    exit 2
fi
jar_tool=$1 major=$2 module=$3 api_jar=$4
shift 3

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
        elif [ $(($7 * 256 + $8)) -ne "$major" ]; then
            fail "$jar: ${class#./} has major version $(($7 * 256 + $8)), expected $major"
        fi
    done
    [ "$count" -gt 0 ] || fail "$jar: no class files"
    [ "$failed" -eq 1 ] || echo "$jar: $count class files, all of major version $major"
    [ "$bad" -eq 0 ] || failed=1
done

# The installed jar: its module name, its sources and Javadoc jars.
manifest=$work/1/META-INF/MANIFEST.MF
if tr -d '\r' <"$manifest" | grep -q -x "Automatic-Module-Name: $module"; then
    echo "$api_jar: Automatic-Module-Name: $module"
else
    fail "$api_jar: the manifest does not name the module $module"
fi
base=${api_jar%.jar}
unpack "$base-sources.jar" "$work/sources"
for class in $(cd "$work/1" && find . -name '*.class' ! -name '*$*' | sort); do
    source=${class%.class}.java
    [ -f "$work/sources/$source" ] || fail "$base-sources.jar: no ${source#./}"
done
unpack "$base-javadoc.jar" "$work/javadoc"
[ -f "$work/javadoc/index.html" ] || fail "$base-javadoc.jar: no index.html"
[ "$failed" -eq 0 ] || exit 1
echo "$base-sources.jar, $base-javadoc.jar: present"
