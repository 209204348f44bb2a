#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#
# A real Maven client (Debian's maven 3.8.7, offline) resolves the API jar and the Linux natives jar
# from a release's repository folder into a fresh local repository, with checksums enforced:
#   1. the plugin that resolves (maven-dependency-plugin, from Debian's /usr/share/maven-repo, which
#      has no checksums) is fetched into the fresh local repository first, without enforcement;
#   2. `mvn -o -C` then resolves com.morvex.open:jni_pelorn-api and its natives-linux-x86_64 jar from
#      the release's folder (the only place they are) and writes the class path; the files it
#      resolved must be the repository's, byte for byte;
#   2b. a project with the test kit (com.morvex.open:jni_pelorn-testkit) alone, in the test scope, gets
#      the API through the test kit's POM, and no natives jar;
#   3. copies of the repository with one file altered (a natives jar whose bytes no longer match its
#      checksums, a POM whose checksums were removed) must fail step 2;
#   4. when ENGINE is given: a program on that class path, with an empty java.library.path, calls the
#      library under -Xcheck:jni against the stand-in engine ENGINE (system property
#      jni_pelorn.engine); the library it runs must be the one extracted from the natives jar into
#      the cache folder given to it (system property jni_pelorn.cache).
#
# usage: test-resolve.sh REPOSITORY VERSION [ENGINE]
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 2 ] || { sed -n '/^# usage/p' "$0" >&2; exit 2; }
repository=$(cd "$1" && pwd)
version=$2
engine=${3:-}
java_bin=${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}/bin

tmp=$(mktemp -d /tmp/jni_pelorn-maven-test.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
local_repository=$tmp/local
plugin=org.apache.maven.plugins:maven-dependency-plugin:3.5.0

# settings.xml for one repository folder: it first, with checksums enforced; Debian's after it,
# without (its files come with none).
settings() {
  cat <<EOF
<settings>
  <localRepository>$local_repository</localRepository>
  <offline>true</offline>
  <profiles>
    <profile>
      <id>release-test</id>
      <repositories>
        <repository>
          <id>jni_pelorn-release</id>
          <url>file://$1</url>
          <releases><checksumPolicy>fail</checksumPolicy></releases>
          <snapshots><enabled>false</enabled></snapshots>
        </repository>
        <repository>
          <id>debian</id>
          <url>file:///usr/share/maven-repo</url>
          <releases><checksumPolicy>ignore</checksumPolicy></releases>
        </repository>
      </repositories>
      <pluginRepositories>
        <pluginRepository>
          <id>debian</id>
          <url>file:///usr/share/maven-repo</url>
          <releases><checksumPolicy>ignore</checksumPolicy></releases>
        </pluginRepository>
      </pluginRepositories>
    </profile>
  </profiles>
  <activeProfiles><activeProfile>release-test</activeProfile></activeProfiles>
</settings>
EOF
}

# A project that needs the API and the Linux natives jar, as a user's would.
mkdir -p "$tmp/consumer" "$tmp/empty"
cat >"$tmp/consumer/pom.xml" <<EOF
<project xmlns="http://maven.apache.org/POM/4.0.0">
  <modelVersion>4.0.0</modelVersion>
  <groupId>test</groupId>
  <artifactId>consumer</artifactId>
  <version>1</version>
  <packaging>pom</packaging>
  <dependencies>
    <dependency>
      <groupId>com.morvex.open</groupId>
      <artifactId>jni_pelorn-api</artifactId>
      <version>$version</version>
    </dependency>
    <dependency>
      <groupId>com.morvex.open</groupId>
      <artifactId>jni_pelorn-api</artifactId>
      <version>$version</version>
      <classifier>natives-linux-x86_64</classifier>
      <scope>runtime</scope>
    </dependency>
  </dependencies>
</project>
EOF
sed '/<dependencies>/,/<\/dependencies>/d' "$tmp/consumer/pom.xml" >"$tmp/empty/pom.xml"

mvn_offline=(mvn --batch-mode --offline -Daether.offline.protocols=file)

# 1. the plugin into the fresh local repository
settings "$repository" >"$tmp/settings.xml"
"${mvn_offline[@]}" --quiet -s "$tmp/settings.xml" -f "$tmp/empty/pom.xml" \
  "$plugin:build-classpath" -Dmdep.outputFile=/dev/null >"$tmp/plugin.log" 2>&1 || {
  cat "$tmp/plugin.log" >&2
  echo "FAIL: maven could not fetch $plugin from /usr/share/maven-repo" >&2
  exit 1
}
cp -a "$local_repository" "$tmp/local-with-plugin"

# resolve REPOSITORY LOG: step 2 into the local repository as step 1 left it.
resolve() {
  rm -rf "$local_repository" "$tmp/classpath.txt"
  cp -a "$tmp/local-with-plugin" "$local_repository"
  settings "$1" >"$tmp/settings.xml"
  "${mvn_offline[@]}" --strict-checksums -s "$tmp/settings.xml" -f "$tmp/consumer/pom.xml" \
    "$plugin:build-classpath" -Dmdep.outputFile="$tmp/classpath.txt" >"$2" 2>&1
}

fail=0
# 2. the release as written
if ! resolve "$repository" "$tmp/resolve.log"; then
  cat "$tmp/resolve.log" >&2
  echo "FAIL: maven did not resolve com.morvex.open:jni_pelorn-api:$version from $repository" >&2
  exit 1
fi
classpath=$(cat "$tmp/classpath.txt")
artifact_dir=com/morvex/open/jni_pelorn-api/$version
for name in "jni_pelorn-api-$version.jar" "jni_pelorn-api-$version-natives-linux-x86_64.jar"; do
  resolved=$local_repository/$artifact_dir/$name
  if [[ ":$classpath:" != *":$resolved:"* ]]; then
    echo "FAIL: the class path maven wrote lacks $name: $classpath" >&2
    fail=1
  elif ! cmp "$resolved" "$repository/$artifact_dir/$name"; then
    echo "FAIL: maven's copy of $name differs from the repository's" >&2
    fail=1
  fi
done
echo "maven resolved from the release's repository, checksums enforced: $classpath"

# 2b. the test kit alone, in the test scope: the API comes with it, no natives jar does
mkdir -p "$tmp/testkit-consumer"
cat >"$tmp/testkit-consumer/pom.xml" <<EOF
<project xmlns="http://maven.apache.org/POM/4.0.0">
  <modelVersion>4.0.0</modelVersion>
  <groupId>test</groupId>
  <artifactId>testkit-consumer</artifactId>
  <version>1</version>
  <packaging>pom</packaging>
  <dependencies>
    <dependency>
      <groupId>com.morvex.open</groupId>
      <artifactId>jni_pelorn-testkit</artifactId>
      <version>$version</version>
      <scope>test</scope>
    </dependency>
  </dependencies>
</project>
EOF
rm -rf "$local_repository" "$tmp/classpath.txt"
cp -a "$tmp/local-with-plugin" "$local_repository"
settings "$repository" >"$tmp/settings.xml"
if ! "${mvn_offline[@]}" --strict-checksums -s "$tmp/settings.xml" -f "$tmp/testkit-consumer/pom.xml" \
    "$plugin:build-classpath" -Dmdep.outputFile="$tmp/classpath.txt" >"$tmp/testkit.log" 2>&1; then
  cat "$tmp/testkit.log" >&2
  echo "FAIL: maven did not resolve com.morvex.open:jni_pelorn-testkit:$version from $repository" >&2
  fail=1
else
  classpath=$(cat "$tmp/classpath.txt")
  expected="$local_repository/com/morvex/open/jni_pelorn-testkit/$version/jni_pelorn-testkit-$version.jar"
  expected="$expected:$local_repository/$artifact_dir/jni_pelorn-api-$version.jar"
  if [ "$(tr ':' '\n' <<<"$classpath" | sort)" != "$(tr ':' '\n' <<<"$expected" | sort)" ]; then
    echo "FAIL: the test kit's class path is not the test kit and the API alone: $classpath" >&2
    fail=1
  else
    echo "maven resolved the test kit with the API through its POM, no natives jar: $classpath"
  fi
fi

# 3. altered copies that strict checksums must refuse
cases=(
  "natives jar altered after its checksums were written|jni_pelorn-api-$version-natives-linux-x86_64.jar|alter"
  "POM without checksums|jni_pelorn-api-$version.pom|strip"
)
for case in "${cases[@]}"; do
  IFS='|' read -r what name how <<<"$case"
  altered=$tmp/altered
  rm -rf "$altered"
  cp -a "$repository" "$altered"
  case $how in
    alter) printf 'x' >>"$altered/$artifact_dir/$name" ;;
    strip) rm -f "$altered/$artifact_dir/$name".{md5,sha1,sha256,sha512} ;;
  esac
  if resolve "$altered" "$tmp/altered.log"; then
    echo "FAIL: maven resolved from a repository with a $what" >&2
    fail=1
  elif ! grep -q 'Checksum validation failed' "$tmp/altered.log"; then
    cat "$tmp/altered.log" >&2
    echo "FAIL: with a $what maven failed, but not on the checksum" >&2
    fail=1
  else
    echo "maven refused a $what: $(grep -o 'Checksum validation failed[^]]*' "$tmp/altered.log" | head -1)"
  fi
done

# 4. a call through the resolved class path
if [ -n "$engine" ]; then
  resolve "$repository" "$tmp/resolve.log"
  classpath=$(cat "$tmp/classpath.txt")
  mkdir -p "$tmp/classes" "$tmp/no-library"
  "$java_bin/javac" --release 8 -Xlint:all -Werror -cp "$classpath" -d "$tmp/classes" "$here/ResolvedCall.java"
  if ! "$here/../../java/run-jvm-tests.sh" "$tmp/call.log" \
      "$java_bin/java" -Xcheck:jni -Djava.library.path="$tmp/no-library" -Djni_pelorn.engine="$engine" \
      -Djni_pelorn.cache="$tmp/cache" -Djava.io.tmpdir="$tmp" -cp "$tmp/classes:$classpath" ResolvedCall; then
    echo "FAIL: the call through the class path maven resolved failed" >&2
    fail=1
  elif ! grep -q "library $tmp/cache/" "$tmp/call.log"; then
    echo "FAIL: the library was not the one extracted from the natives jar into $tmp/cache" >&2
    fail=1
  fi
fi
exit $fail
