#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#
# Writes a natives jar: the native files of one platform, under the resource folder
# META-INF/native/jni_pelorn/<platform>/, with a descriptor natives.properties beside them (platform,
# version, and the SHA-256 of each file), and the licence texts under META-INF/. The class loads the
# library (and an engine, where a jar holds one) from there when java.library.path does not hold it.
#
# The jar is a module of its own, com.morvex.open.dlsdk.natives.<os>.<arch>: its module-info.class
# requires the API module and provides the API's service type NativesModule through one class,
# com.morvex.open.dlsdk.natives.<os>.<arch>.Natives (of Java 8, the API's class version), so that a
# layer resolving the API resolves the natives modules on its module path or in its runtime image too.
# The API's descriptor exports that service type's package to the module of each platform of
# cmake/platforms.txt, named this way (java/ApiModule.cmake): a name missing there fails here.
#
# usage: natives-jar.sh --out JAR --platform PLATFORM --version VERSION --date ISO-8601-UTC
#                       --api API_JAR [--notice FILE]... [--surrogate FILE]... FILE...
#   PLATFORM     a platform of cmake/platforms.txt
#   --date       the time of every entry (jar --date), e.g. 2026-01-01T00:00:00Z
#   --api        the API jar, with its module descriptor, that the module is compiled against
#   --notice     a licence or notice file, stored as META-INF/<its file name>
#   --surrogate  a file of the platform's surrogate (its library or its host, as cmake/platforms.txt
#                names them), stored in the surrogate's folder beside the other files and listed in
#                the descriptor as <folder>/<its file name>
# JAR and JAVAC in the environment name the jar and javac tools (default: those on the PATH).
#
# The jar is an OSGi fragment of the API bundle too, its symbolic name the module name, attached to the
# API bundle of its own version only: a framework's bundle class loader of the API then finds its
# resources as a class path's loader does, and the class extracts and loads them as from any class
# path. It carries no Bundle-NativeCode: the framework would copy the library into its own cache for
# each class loader, apart from the engine, and never needs to, since the class loads its own copies.
#
# The same inputs give the same bytes: the manifest first, then the module descriptor (as the jar tool
# writes them), the other entries in name order, one time for all.
set -euo pipefail
export LC_ALL=C

out= platform= version= date= api=
notices=()
files=()
surrogate_files=()
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --platform) platform=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    --date) date=$2; shift 2 ;;
    --api) api=$2; shift 2 ;;
    --notice) notices+=("$2"); shift 2 ;;
    --surrogate) surrogate_files+=("$2"); shift 2 ;;
    --*) echo "natives-jar: unknown option $1" >&2; exit 2 ;;
    *) files+=("$1"); shift ;;
  esac
done
if [ -z "$out" ] || [ -z "$version" ] || [ -z "$date" ] || [ -z "$api" ] || [ ${#files[@]} -eq 0 ]; then
  sed -n '/^# usage/,/^# The same/p' "$0" >&2
  exit 2
fi
source "$(dirname "$0")/platforms.sh"
platform "$platform" >/dev/null || exit 2
jar_tool=${JAR:-jar}
javac_tool=${JAVAC:-javac}
# Two small classes: javac's JVM with its JIT stopped at C1 and the serial collector starts sooner and
# takes less processor time; the classes are the same.
javac_jvm=(-J-XX:TieredStopAtLevel=1 -J-XX:+UseSerialGC)
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")

stage=$(mktemp -d "${out}.stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
folder=META-INF/native/jni_pelorn/$platform
mkdir -p "$stage/jar/$folder"

names=()
for f in "${files[@]}"; do
  name=$(basename "$f")
  cp "$f" "$stage/jar/$folder/$name"
  names+=("$name")
done
if [ ${#surrogate_files[@]} -gt 0 ]; then
  read -r surrogate_folder _ <<<"$(surrogate "$platform")" || true
  [ -n "$surrogate_folder" ] || { echo "natives-jar: $platform has no surrogate in cmake/platforms.txt" >&2; exit 2; }
  mkdir -p "$stage/jar/$folder/$surrogate_folder"
  for f in "${surrogate_files[@]}"; do
    name=$surrogate_folder/$(basename "$f")
    cp "$f" "$stage/jar/$folder/$name"
    names+=("$name")
  done
fi
mapfile -t names < <(printf '%s\n' "${names[@]}" | sort)
{
  echo "# jni_pelorn natives for $platform"
  echo "platform=$platform"
  echo "version=$version"
  echo "files=$(IFS=,; echo "${names[*]}")"
  for name in "${names[@]}"; do
    echo "sha256.$name=$(sha256sum "$stage/jar/$folder/$name" | cut -d' ' -f1)"
  done
} >"$stage/jar/$folder/natives.properties"
for n in "${notices[@]}"; do
  cp "$n" "$stage/jar/META-INF/$(basename "$n")"
done

# The module: its name, the class providing the service and its descriptor. The manifest names it too
# (Automatic-Module-Name), for tools that read the manifest alone, and as the fragment's symbolic name.
os=${platform%%-*}
arch=${platform#*-}
api_module=com.morvex.open.dlsdk
module=$api_module.natives.$os.$arch
package_dir=$stage/src/${module//.//}
mkdir -p "$package_dir" "$stage/classes"
printf '%s\n' "package $module;" '' \
  '/** Makes the natives module a provider of the service the API uses, so that it is resolved with it. */' \
  "public final class Natives implements $api_module.natives.NativesModule {}" >"$package_dir/Natives.java"
printf '%s\n' "/** The natives of jni_pelorn for $platform. */" "module $module {" \
  "    requires $api_module;" \
  "    provides $api_module.natives.NativesModule with $module.Natives;" '}' >"$stage/src/module-info.java"
# The class of Java 8, like the API's; the descriptor of Java 9, which Java 8 never reads. javac warns
# of module names whose parts end in digits (x86_64): [module] is off for that.
"$javac_tool" "${javac_jvm[@]}" --release 8 -encoding UTF-8 -Xlint:all,-options -Werror -cp "$api" -d "$stage/classes" \
  "$package_dir/Natives.java"
"$javac_tool" "${javac_jvm[@]}" --release 9 -encoding UTF-8 -Xlint:all,-module -Werror --module-path "$api" \
  --patch-module "$module=$stage/classes" -d "$stage/classes" "$stage/src/module-info.java"
cp -R "$stage/classes/." "$stage/jar/"
{
  echo "Automatic-Module-Name: $module"
  echo "Jni-Pelorn-Platform: $platform"
  echo "Jni-Pelorn-Version: $version"
  echo "Bundle-ManifestVersion: 2"
  echo "Bundle-SymbolicName: $module"
  echo "Bundle-Version: $version"
  echo "Bundle-Name: jni_pelorn natives for $platform"
  echo "Fragment-Host: $api_module;bundle-version=\"[$version,$version]\""
} >"$stage/manifest.txt"

mapfile -t entries < <(cd "$stage/jar" && find . -type f | sed 's|^\./||' | sort)
rm -f "$out.tmp"
(cd "$stage/jar" && "$jar_tool" --create --date="$date" --file "$out.tmp" --manifest ../manifest.txt "${entries[@]}")
mv "$out.tmp" "$out"
