#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Builds the release twice and compares every file written: once from this tree, in the preset build
# folders (build/<preset>, which scripts/test.sh has already built), and once from a copy of the tree
# in another folder, with build folders of its own, files newer and the time taken from
# SOURCE_DATE_EPOCH rather than git. Both are signed with one throwaway key (made here, dated before
# the release), so the signatures are compared too. Then:
#   - lists the archives' entries, the Maven repository's files and the natives jars' entries against
#     release/contents.txt;
#   - checks the Maven repository: every file with its four checksums, each right; every file but
#     the checksums with a signature that gpg verifies against the throwaway key's public half; and
#     the same repository written without a key: unsigned, saying so, no signature;
#   - traces the links of the shipped libraries (release/notices/linked-runtime.sh) and compares
#     the code of others they pull in with release/notices/linked-runtime.txt, the list that
#     THIRD-PARTY-NOTICES was written from;
#   - checks the SBOM: one document, the same bytes in the Maven repository and in every bundle,
#     valid CycloneDX 1.6 for the CycloneDX library's strict validator, its SHA-256 hashes those of
#     the API jar, the natives jars and every library shipped (in the bundles and in the natives
#     jars) (release/sbom/check.cjs); and its generator refuses linked code that no rule names;
#   - checks that a platform shipping a surrogate has the same surrogate files in its bundle and in
#     its natives jar, each listed in the jar's descriptor;
#   - lets Maven resolve the API and the Linux natives jar from the repository, offline, with
#     checksums enforced (release/maven/test-resolve.sh), and, once the API class loads the library
#     from the class path, call it from there against the stand-in engine of build/dev.
# The copy holds the files git tracks or would track (uncommitted changes included).
#
# usage: scripts/test-release.sh
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C
tmp=$(mktemp -d /tmp/jni_pelorn-release-test.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

# A throwaway signing key, created a day before the release's time (a key must be older than the
# signatures it makes), EdDSA so that its signatures are the same bytes every time.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export GNUPGHOME=$tmp/gnupg
mkdir -m 0700 "$GNUPGHOME"
trap 'gpgconf --kill all 2>/dev/null || true; rm -rf "$tmp"' EXIT
passphrase=release-test-passphrase
gpg --batch --quiet --pinentry-mode loopback --passphrase "$passphrase" \
  --faked-system-time "$((epoch - 86400))!" \
  --quick-gen-key "jni_pelorn release test <release-test@jni-pelorn.invalid>" ed25519 sign never 2>/dev/null
JNI_PELORN_GPG_KEY=$(gpg --batch --armor --pinentry-mode loopback --passphrase "$passphrase" --export-secret-keys)
JNI_PELORN_GPG_PASSPHRASE=$passphrase
export JNI_PELORN_GPG_KEY JNI_PELORN_GPG_PASSPHRASE

start=$SECONDS
echo "=== release from $(pwd)"
scripts/release.sh "$tmp/first"
first_s=$((SECONDS - start))

copy=$tmp/elsewhere/copy-of-jni_pelorn
mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do if [ -e "$f" ]; then printf '%s\0' "$f"; fi; done |
  xargs -0 cp --parents -t "$copy"
echo "=== release from $copy"
(cd "$copy" && SOURCE_DATE_EPOCH=$(git -C "$OLDPWD" log -1 --format=%ct) scripts/release.sh "$tmp/second")
second_s=$((SECONDS - start - first_s))

fail=0
if ! diff <(cd "$tmp/first" && find . -type f | sort) <(cd "$tmp/second" && find . -type f | sort); then
  echo "FAIL: the two releases wrote different files" >&2
  fail=1
fi
# unpack ARCHIVE DIR
unpack() {
  mkdir -p "$2"
  case $1 in
    *.tar.gz) tar -xzf "$1" -C "$2" ;;
    *.zip | *.jar) (cd "$2" && jar -xf "$1") ;;
  esac
}
for f in $(cd "$tmp/first" && find . -type f | sed 's|^\./||' | sort); do
  if cmp "$tmp/first/$f" "$tmp/second/$f"; then
    continue
  fi
  fail=1
  echo "FAIL: $f differs between the two releases" >&2
  if [[ $f == *.tar.gz || $f == *.zip || $f == *.jar ]]; then
    unpack "$tmp/first/$f" "$tmp/unpacked/first/$f"
    unpack "$tmp/second/$f" "$tmp/unpacked/second/$f"
    (cd "$tmp/unpacked" && find "first/$f" -type f | sort | while read -r a; do
      cmp "$a" "second/${a#first/}" >&2 || true
    done)
    if command -v diffoscope >/dev/null; then
      diffoscope "$tmp/first/$f" "$tmp/second/$f" >&2 || true
    fi
  fi
done

# The archives' entries, the Maven repository's files and the natives jars' entries, the version
# written as <version>; mode and owner for the tar archives.
version=$(sed -n 's/^project(jni_pelorn VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
repository=$tmp/first/maven
artifact_dir=$repository/com/morvex/open/jni_pelorn-api/$version
testkit_dir=$repository/com/morvex/open/jni_pelorn-testkit/$version
actual=$tmp/contents.txt
(cd "$tmp/first" && for a in *.tar.gz *.zip; do
  echo "$a:"
  case $a in
    *.tar.gz) tar -tvzf "$a" | awk '{print "  " $1, $2, $6}' ;;
    *.zip) jar -tf "$a" | sed 's/^/  /' ;;
  esac
done
echo "maven/:"
find maven -type f | sort | sed 's|^maven/|  |'
for j in maven/com/morvex/open/jni_pelorn-api/*/*-natives-*.jar; do
  echo "$(basename "$j"):"
  jar -tf "$j" | sed 's/^/  /'
done) | sed "s/${version//./\\.}/<version>/g" >"$actual"
if ! diff -u release/contents.txt "$actual"; then
  echo "FAIL: the release's entries differ from release/contents.txt (-expected +actual)" >&2
  fail=1
fi

# The repository's checksums and signatures, the API's and the test kit's.
signed=0
for f in "$artifact_dir"/* "$testkit_dir"/*; do
  case $f in
    *.md5 | *.sha1 | *.sha256 | *.sha512) continue ;;
  esac
  for algorithm in md5 sha1 sha256 sha512; do
    if [ "$(cat "$f.$algorithm" 2>/dev/null)" != "$("${algorithm}sum" "$f" | cut -d' ' -f1)" ]; then
      echo "FAIL: $(basename "$f").$algorithm is missing or wrong" >&2
      fail=1
    fi
  done
  case $f in
    *.asc) continue ;;
  esac
  if ! gpg --batch --verify "$f.asc" "$f" 2>"$tmp/verify.log"; then
    cat "$tmp/verify.log" >&2
    echo "FAIL: $(basename "$f").asc is missing or does not verify" >&2
    fail=1
  else
    signed=$((signed + 1))
  fi
done
echo "=== maven/: $signed files, each with a signature gpg verifies and four checksums that match"

# The same repository without a key: unsigned, and saying so; with the key but a wrong passphrase:
# no repository at all, rather than an unsigned one.
inputs=$tmp/repository-inputs
mkdir -p "$inputs"
for f in "$artifact_dir"/*.jar; do cp "$f" "$inputs/"; done
# repository_again OUT: the repository of the first release's jars written again into OUT.
repository_again() {
  release/maven/repository.sh --out "$1" --version "$version" --date "@$epoch" \
    --jar "$inputs/jni_pelorn-api-$version.jar" --sources "$inputs/jni_pelorn-api-$version-sources.jar" \
    --javadoc "$inputs/jni_pelorn-api-$version-javadoc.jar" \
    --natives "linux-x86_64=$inputs/jni_pelorn-api-$version-natives-linux-x86_64.jar"
}
if ! (unset JNI_PELORN_GPG_KEY; repository_again "$tmp/unsigned") >"$tmp/unsigned.log" 2>&1 ||
   ! grep -q 'UNSIGNED' "$tmp/unsigned.log" || find "$tmp/unsigned" -name '*.asc' | grep -q .; then
  cat "$tmp/unsigned.log" >&2
  echo "FAIL: without a key the repository is not plainly unsigned" >&2
  fail=1
fi
if (JNI_PELORN_GPG_PASSPHRASE=wrong; repository_again "$tmp/wrong-passphrase") >"$tmp/wrong.log" 2>&1 ||
   ! grep -q 'could not sign' "$tmp/wrong.log" || find "$tmp/wrong-passphrase" -type f | grep -q .; then
  cat "$tmp/wrong.log" >&2
  echo "FAIL: with a wrong passphrase the repository was written, or failed for another reason" >&2
  fail=1
fi

# What the shipped libraries hold of others' code, from their links in the preset build folders of
# the first release, against the list THIRD-PARTY-NOTICES was written from.
if ! release/notices/linked-runtime.sh --paths >"$tmp/linked-runtime-paths.txt"; then
  echo "FAIL: the shipped libraries' links could not be traced" >&2
  fail=1
elif ! cut -f1 "$tmp/linked-runtime-paths.txt" | diff -u release/notices/linked-runtime.txt -; then
  echo "FAIL: the libraries link other code of others than release/notices/linked-runtime.txt lists" \
    "(-expected +actual): see that THIRD-PARTY-NOTICES covers it, then update both" >&2
  fail=1
fi

# The SBOM: the same document everywhere, valid, its hashes those of the files shipped.
sbom=$artifact_dir/jni_pelorn-api-$version-cyclonedx.json
shipped=("$artifact_dir/jni_pelorn-api-$version.jar" "$artifact_dir"/jni_pelorn-api-"$version"-natives-*.jar
  "$testkit_dir/jni_pelorn-testkit-$version.jar")
for a in "$tmp"/first/*.tar.gz "$tmp"/first/*.zip "$artifact_dir"/jni_pelorn-api-"$version"-natives-*.jar; do
  unpack "$a" "$tmp/sbom-files/$(basename "$a")"
done
while IFS= read -r -d '' f; do shipped+=("$f"); done < <(find "$tmp/sbom-files" -type f \
  \( -path '*/META-INF/native/*' -o -regex '.*/jni_pelorn-[^/]*-[^/]*/[^/]*\.\(so\|dll\|dylib\)' \) \
  ! -name natives.properties -print0)
for copy in "$tmp"/sbom-files/*/jni_pelorn-*/jni_pelorn-"$version".cdx.json; do
  cmp "$sbom" "$copy" || { echo "FAIL: the SBOM of ${copy#"$tmp"/sbom-files/} is not the Maven repository's" >&2; fail=1; }
done
[ "$(find "$tmp"/sbom-files -name '*.cdx.json' | wc -l)" = "$(ls "$tmp"/first/*.tar.gz "$tmp"/first/*.zip | wc -l)" ] ||
  { echo "FAIL: not every bundle holds the SBOM" >&2; fail=1; }
node release/sbom/check.cjs "$sbom" "${shipped[@]}" || fail=1
# Linked code that no rule of the generator names stops it.
platform=$(head -1 "$tmp/linked-runtime-paths.txt" | cut -d' ' -f1)
library=$(find "$tmp/sbom-files" -path "*/META-INF/native/jni_pelorn/$platform/*" ! -name natives.properties | head -1)
printf '%s libunknown.a(unknown.o)\t/usr/lib/libunknown.a\n' "$platform" >>"$tmp/linked-runtime-paths.txt"
if node release/sbom/sbom.cjs --version "$version" --api "$artifact_dir/jni_pelorn-api-$version.jar" \
     --trace "$tmp/linked-runtime-paths.txt" --natives "$platform=$(ls "$artifact_dir"/*-natives-"$platform".jar)" \
     --library "$platform=$library" >/dev/null 2>"$tmp/sbom-unknown.log" ||
   ! grep -q 'libunknown.a(unknown.o)' "$tmp/sbom-unknown.log"; then
  cat "$tmp/sbom-unknown.log" >&2
  echo "FAIL: the SBOM generator took linked code that no rule names" >&2
  fail=1
else
  echo "=== the SBOM generator refused linked code that no rule names: $(tr -s " \n" " " <"$tmp/sbom-unknown.log")"
fi

# A platform that ships a surrogate: its bundle and its natives jar hold the same surrogate files,
# each listed with its SHA-256 in the jar's descriptor.
source release/platforms.sh
while read -r platform _ engine _; do
  read -r folder host _ use <<<"$(surrogate "$platform")" || true
  [ "$use" = shipped ] || continue
  jar_dir=$tmp/sbom-files/jni_pelorn-api-$version-natives-$platform.jar/META-INF/native/jni_pelorn/$platform
  for name in "$engine" "$host"; do
    bundled=$(ls "$tmp"/sbom-files/jni_pelorn-"$version"-"$platform".*/jni_pelorn-"$version"-"$platform/$folder/$name")
    sha=$(sha256sum "$bundled" | cut -d' ' -f1)
    if ! cmp -s "$bundled" "$jar_dir/$folder/$name" || ! grep -q -x "sha256.$folder/$name=$sha" "$jar_dir/natives.properties"; then
      echo "FAIL: $platform's $folder/$name differs between its bundle and its natives jar, or its descriptor" >&2
      fail=1
    fi
  done
  echo "=== $platform: the surrogate's $engine and $host the same in the bundle and the natives jar"
done < <(platforms published)

# Maven resolves from the repository; with a class path that loads the library, a call through it.
engine=
mkdir "$tmp/api-classes"
(cd "$tmp/api-classes" && jar -xf "$artifact_dir/jni_pelorn-api-$version.jar")
if grep -r -a -q 'META-INF/native/' "$tmp/api-classes/com"; then
  engine=$(pwd)/build/dev/lib/libpelorn.so
  [ -f "$engine" ] || { echo "FAIL: the stand-in engine $engine is not built (preset dev)" >&2; fail=1; }
else
  echo "=== the API class does not load its library from the class path: the call through Maven's class path is not made"
fi
if ! release/maven/test-resolve.sh "$repository" "$version" $engine; then
  fail=1
fi

echo "=== release twice: first ${first_s} s, second (fresh build folders) ${second_s} s"
if [ $fail -ne 0 ]; then
  exit 1
fi
echo "=== the two releases are identical, byte for byte:"
cat "$tmp/first/SHA256SUMS"
