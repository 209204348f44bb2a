#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Builds the shipped libraries (the published platforms of cmake/platforms.txt, each by its preset;
# what the preset installs and nothing else: target jni_pelorn_release), the libraries of every
# platform before the API jar that records them, and writes the release into
# OUTDIR (default build/release):
#   jni_pelorn-<version>-<platform>.tar.gz   one per platform (a .zip for Windows)
#   SHA256SUMS                               the checksums of the archives, for `sha256sum -c`
#   maven/                                   a Maven repository folder: com.morvex.open:jni_pelorn-api
#                                            with its POM, the API jar, its sources and Javadoc jars
#                                            (and com.morvex.open:jni_pelorn-testkit with its own)
#                                            and one natives jar per platform (under its classifier),
#                                            the SBOM (classifier cyclonedx), checksums of each file
#                                            and, when a key is given, signatures
#                                            (release/maven/repository.sh)
# Each archive holds one folder of the archive's name with the library (and, on a platform that ships
# a surrogate, the surrogate's folder beside it: the surrogate's library and its host), the API jar
# with its sources and Javadoc jars, README.txt for that platform (release/README-<platform>.txt), LICENSE, NOTICE and
# THIRD-PARTY-NOTICES (text files with CRLF line ends in the zip), and the SBOM,
# jni_pelorn-<version>.cdx.json: a CycloneDX document of the API, every natives jar and library, and
# the code of others in each library, made from the traces of their builds (release/sbom/sbom.cjs).
# Each natives jar holds its platform's library (release/natives-jar.sh) and the same three licence
# files under META-INF/, and is a module of its own, compiled against the API jar, an explicit module
# too. The stand-in engine is in none of them.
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

source release/platforms.sh
# ID LIBRARY ENGINE CLASSIFIER PRESET of each published platform, in the order of their names.
mapfile -t published < <(platforms published | sort)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# The libraries first: the API classes record each one's size, CRC-32 and SHA-256 (the loader's warm
# start checks its cached copy by them), so the preset that builds the Java classes is given them all.
recorded=()
for record in "${published[@]}"; do
  read -r platform library _ _ preset <<<"$record"
  echo "=== $preset: $library"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --parallel 2 --target jni_pelorn
  built=$(find "$src/build/$preset/lib" "$src/build/$preset/bin" -maxdepth 1 -type f -name "$library" 2>/dev/null || true)
  [ "$(wc -w <<<"$built")" = 1 ] || { echo "release: preset $preset built no single $library: $built" >&2; exit 1; }
  recorded+=("$platform=$built")
done
recorded_list=$(IFS=';'; echo "${recorded[*]}")
for record in "${published[@]}"; do
  read -r _ _ _ _ preset <<<"$record"
  echo "=== $preset"
  recording=()
  if grep -q -x 'JNI_PELORN_JAVA:BOOL=ON' "build/$preset/CMakeCache.txt"; then
    recording=(-DJNI_PELORN_RECORDED_LIBRARIES="$recorded_list")
  fi
  cmake --preset "$preset" "${recording[@]}" >/dev/null
  cmake --build --preset "$preset" --parallel 2 --target jni_pelorn_release
  cmake --install "build/$preset" --prefix "$stage/install/$preset" >/dev/null
done
# What the links took into the libraries, for the SBOM.
release/notices/linked-runtime.sh --paths >"$stage/linked-runtime.txt"
# The API jars: from the one preset that builds the Java classes (the host's; cross builds do not).
java=$(cd "$stage/install" && find . -mindepth 3 -maxdepth 3 -type d -path './*/share/java')
[ "$(wc -w <<<"$java")" = 1 ] || { echo "release: not one preset installed the API jars: $java" >&2; exit 1; }
java=$stage/install/${java#./}

# bundle PLATFORM PRESET LIBRARY ENGINE: stages the folder of one archive; LIBRARY is the file's name,
# found where the preset installed it (lib/, or bin/ for a DLL); ENGINE the engine's, which the
# surrogate's library carries where the platform ships one.
licence_files=(LICENSE NOTICE THIRD-PARTY-NOTICES)
jars=(jni_pelorn-api-$version.jar jni_pelorn-api-$version-sources.jar jni_pelorn-api-$version-javadoc.jar)
# The test kit's jars: in the Maven repository beside the API (not in the archives: tests take it from there).
testkit_jars=(jni_pelorn-testkit-$version.jar jni_pelorn-testkit-$version-sources.jar jni_pelorn-testkit-$version-javadoc.jar)
bundle() {
  local dir=$stage/bundle/jni_pelorn-$version-$1 library
  library=$(cd "$stage/install/$2" && find . -maxdepth 2 -type f \( -path "./lib/$3" -o -path "./bin/$3" \))
  [ "$(wc -w <<<"$library")" = 1 ] || { echo "release: preset $2 installed no single $3 in lib/ or bin/: $library" >&2; exit 1; }
  mkdir -p "$dir"
  install -m 0755 "$stage/install/$2/$library" "$dir/"
  local surrogate_files=() folder host use name file
  read -r folder host _ use <<<"$(surrogate "$1")" || true
  if [ "$use" = shipped ]; then
    for name in "$4" "$host"; do
      file=$(cd "$stage/install/$2" && find . -type f -path "*/$folder/$name")
      [ "$(wc -w <<<"$file")" = 1 ] || { echo "release: preset $2 installed no single $folder/$name: $file" >&2; exit 1; }
      install -D -m 0755 "$stage/install/$2/$file" "$dir/$folder/$name"
      surrogate_files+=(--surrogate "$dir/$folder/$name")
    done
    chmod 0755 "$dir/$folder"
  fi
  for jar in "${jars[@]}"; do
    install -m 0644 "$java/$jar" "$dir/"
  done
  local eol=''
  if windows "$1"; then eol='\r'; fi
  sed "s/@VERSION@/$version/g; s/\$/$eol/" "release/README-$1.txt" >"$dir/README.txt"
  for text in "${licence_files[@]}"; do
    sed "s/\$/$eol/" "$text" >"$dir/$text"
  done
  chmod 0644 "$dir/README.txt" "${licence_files[@]/#/$dir/}"
  chmod 0755 "$dir"
  natives_jar "$1" "$stage/install/$2/$library" "${surrogate_files[@]}"
}

# windows PLATFORM: whether PLATFORM is a Windows one (its archive a zip, its texts with CRLF ends).
windows() { [[ $1 == windows-* ]]; }

# natives_jar PLATFORM LIBRARY [--surrogate FILE]...: the natives jar of one platform, named as in the
# Maven repository.
natives_jar() {
  local notices=() text
  for text in "${licence_files[@]}"; do notices+=(--notice "$text"); done
  mkdir -p "$stage/natives"
  release/natives-jar.sh --out "$stage/natives/jni_pelorn-api-$version-natives-$1.jar" --platform "$1" \
    --version "$version" --date "$date" --api "$java/${jars[0]}" \
    "${notices[@]}" "${@:2}"
}
sbom_options=()
for record in "${published[@]}"; do
  read -r platform library engine _ preset <<<"$record"
  bundle "$platform" "$preset" "$library" "$engine"
  sbom_options+=(--natives "$platform=$stage/natives/jni_pelorn-api-$version-natives-$platform.jar"
                 --library "$platform=$stage/bundle/jni_pelorn-$version-$platform/$library")
  read -r folder host _ use <<<"$(surrogate "$platform")" || true
  if [ "$use" = shipped ]; then
    for name in "$engine" "$host"; do
      sbom_options+=(--surrogate "$platform=$stage/bundle/jni_pelorn-$version-$platform/$folder/$name")
    done
  fi
done
# The SBOM, in each bundle and in the Maven repository.
sbom=$stage/jni_pelorn-$version.cdx.json
node release/sbom/sbom.cjs --version "$version" --api "$java/${jars[0]}" --testkit "$java/${testkit_jars[0]}" --trace "$stage/linked-runtime.txt" \
  "${sbom_options[@]}" >"$sbom"
for record in "${published[@]}"; do
  read -r platform _ <<<"$record"
  install -m 0644 "$sbom" "$stage/bundle/jni_pelorn-$version-$platform/"
done
# Each natives jar's library is the one the API jar records (its SHA-256 is in the loader's record).
mkdir -p "$stage/recorded"
(cd "$stage/recorded" && jar xf "$java/${jars[0]}" com/morvex/open/dlsdk/loading/RecordedLibraries.class)
for record in "${published[@]}"; do
  read -r platform library _ <<<"$record"
  sha=$(sha256sum "$stage/bundle/jni_pelorn-$version-$platform/$library" | cut -d' ' -f1)
  grep -q -a -F "$sha" "$stage/recorded/com/morvex/open/dlsdk/loading/RecordedLibraries.class" ||
    { echo "release: the API jar does not record the $platform library $sha" >&2; exit 1; }
done

# The archives: a tar.gz each, a zip for Windows; in the order of their names.
names=()
natives=()
cd "$stage/bundle"
for record in "${published[@]}"; do
  read -r platform _ <<<"$record"
  folder=jni_pelorn-$version-$platform
  natives+=(--natives "$platform=$stage/natives/jni_pelorn-api-$version-natives-$platform.jar")
  if windows "$platform"; then
    name=$folder.zip
    rm -f "$out/$name"
    mapfile -t entries < <(find "$folder" -type f | sort)
    jar --create --no-manifest --date="$date" --file "$out/$name" "${entries[@]}"
  else
    name=$folder.tar.gz
    tar --create --format=gnu --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
        "$folder" | gzip -9 -n >"$out/$name"
  fi
  names+=("$name")
done

cd "$src"
rm -rf "$out/maven"
release/maven/repository.sh --out "$out/maven" --version "$version" --date "$date" \
  --jar "$java/${jars[0]}" --sources "$java/${jars[1]}" --javadoc "$java/${jars[2]}" "${natives[@]}" \
  --sbom "$sbom"
release/maven/repository.sh --out "$out/maven" --version "$version" --date "$date" --artifact jni_pelorn-testkit \
  --jar "$java/${testkit_jars[0]}" --sources "$java/${testkit_jars[1]}" --javadoc "$java/${testkit_jars[2]}"

cd "$out"
sha256sum "${names[@]}" >SHA256SUMS
echo "=== release $version (entries dated $date) in $out:"
cat SHA256SUMS
echo "maven/: com.morvex.open:jni_pelorn-api:$version and jni_pelorn-testkit, $(find maven -type f -name '*.jar' | wc -l) jars and the POM;" \
  "$(if find maven -name '*.asc' | grep -q .; then echo signed; else echo UNSIGNED; fi)"
