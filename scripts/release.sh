#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Builds the shipped libraries (presets linux-release, win32, macos) and writes the release into
# OUTDIR (default build/release):
#   jni_pelorn-<version>-linux-x86_64.tar.gz
#   jni_pelorn-<version>-macos-arm64.tar.gz
#   jni_pelorn-<version>-windows-x86.zip
#   SHA256SUMS                               the checksums of the three, for `sha256sum -c`
#   maven/                                   a Maven repository folder: com.morvex.open:jni_pelorn-api
#                                            with its POM, the API jar, its sources and Javadoc jars
#                                            and one natives jar per platform (classifier
#                                            natives-<platform>), checksums of each file and, when a
#                                            key is given, signatures (release/maven/repository.sh)
# Each archive holds one folder of the archive's name with the library, the API jar with its sources
# and Javadoc jars, README.txt for that platform (release/README-<platform>.txt), LICENSE, NOTICE and
# THIRD-PARTY-NOTICES (text files with CRLF line ends in the zip). Each natives jar holds its
# platform's library (release/natives-jar.sh) and the same three licence files under META-INF/, and is
# a module of its own, compiled against the API jar, an explicit module too. The
# stand-in engine is in none of them.
#
# The same commit built with the same tools gives the same bytes, in any folder at any time: every
# jar and archive entry carries one time, SOURCE_DATE_EPOCH where it is set, else the time of the
# last commit; entries are in name order, owned by 0:0, with fixed modes. Signatures are made with
# gpg's clock set to that time too.
#
# Signing: JNI_PELORN_GPG_KEY (an ASCII-armoured secret key) and JNI_PELORN_GPG_PASSPHRASE (its
# passphrase, if any) sign every file of the Maven repository; without a key the release is unsigned
# and says so.
#
# Installs what the builds need first (scripts/install-deps.sh, scripts/install-cross.sh).
#
# usage: scripts/release.sh [OUTDIR]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$src/build/release}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cd "$src"
scripts/install-deps.sh >&2
scripts/install-cross.sh >&2
export LC_ALL=C
unset TAR_OPTIONS GZIP

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) || {
    echo "release: not a git checkout: set SOURCE_DATE_EPOCH (the commit's time, git log -1 --format=%ct)" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH   # the build's jars take their entry time from it too
date=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%dT%H:%M:%SZ)
version=$(sed -n 's/^project(jni_pelorn VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

for preset in linux-release win32 macos; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --parallel 2
  cmake --install "build/$preset" --prefix "$stage/install/$preset" >/dev/null
done

# bundle PLATFORM PRESET LIBRARY: stages the folder of one archive.
licence_files=(LICENSE NOTICE THIRD-PARTY-NOTICES)
jars=(jni_pelorn-api-$version.jar jni_pelorn-api-$version-sources.jar jni_pelorn-api-$version-javadoc.jar)
bundle() {
  local dir=$stage/bundle/jni_pelorn-$version-$1
  mkdir -p "$dir"
  install -m 0755 "$stage/install/$2/$3" "$dir/"
  for jar in "${jars[@]}"; do
    install -m 0644 "$stage/install/linux-release/share/java/$jar" "$dir/"
  done
  local eol=''
  if [ "$1" = windows-x86 ]; then eol='\r'; fi
  sed "s/@VERSION@/$version/g; s/\$/$eol/" "release/README-$1.txt" >"$dir/README.txt"
  for text in "${licence_files[@]}"; do
    sed "s/\$/$eol/" "$text" >"$dir/$text"
  done
  chmod 0644 "$dir/README.txt" "${licence_files[@]/#/$dir/}"
  chmod 0755 "$dir"
  natives_jar "$1" "$stage/install/$2/$3"
}

# natives_jar PLATFORM LIBRARY: the natives jar of one platform, named as in the Maven repository.
natives_jar() {
  local notices=() text
  for text in "${licence_files[@]}"; do notices+=(--notice "$text"); done
  mkdir -p "$stage/natives"
  release/natives-jar.sh --out "$stage/natives/jni_pelorn-api-$version-natives-$1.jar" --platform "$1" \
    --version "$version" --date "$date" --api "$stage/install/linux-release/share/java/${jars[0]}" \
    "${notices[@]}" "$2"
}
bundle linux-x86_64 linux-release lib/libjni_pelorn.so
bundle macos-arm64 macos lib/libjni_pelorn.dylib
bundle windows-x86 win32 bin/jni_pelorn.dll

names=()
cd "$stage/bundle"
for platform in linux-x86_64 macos-arm64; do
  name=jni_pelorn-$version-$platform.tar.gz
  tar --create --format=gnu --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
      "jni_pelorn-$version-$platform" | gzip -9 -n >"$out/$name"
  names+=("$name")
done
name=jni_pelorn-$version-windows-x86.zip
rm -f "$out/$name"
mapfile -t entries < <(find "jni_pelorn-$version-windows-x86" -type f | sort)
jar --create --no-manifest --date="$date" --file "$out/$name" "${entries[@]}"
names+=("$name")

cd "$src"
java=$stage/install/linux-release/share/java
rm -rf "$out/maven"
release/maven/repository.sh --out "$out/maven" --version "$version" --date "$date" \
  --jar "$java/${jars[0]}" --sources "$java/${jars[1]}" --javadoc "$java/${jars[2]}" \
  --natives "linux-x86_64=$stage/natives/jni_pelorn-api-$version-natives-linux-x86_64.jar" \
  --natives "windows-x86=$stage/natives/jni_pelorn-api-$version-natives-windows-x86.jar" \
  --natives "macos-arm64=$stage/natives/jni_pelorn-api-$version-natives-macos-arm64.jar"

cd "$out"
sha256sum "${names[@]}" >SHA256SUMS
echo "=== release $version (entries dated $date) in $out:"
cat SHA256SUMS
echo "maven/: com.morvex.open:jni_pelorn-api:$version, $(find maven -type f -name '*.jar' | wc -l) jars and the POM;" \
  "$(if find maven -name '*.asc' | grep -q .; then echo signed; else echo UNSIGNED; fi)"
