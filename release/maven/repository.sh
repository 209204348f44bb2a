#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#
# Writes the release's Maven repository folder: the artifact com.morvex.open:jni_pelorn-api with its
# POM, the API jar, its sources and Javadoc jars and one natives jar per platform (under the
# platform's classifier of cmake/platforms.txt), its CycloneDX SBOM (classifier cyclonedx, type json,
# as Maven's CycloneDX plugin publishes it), each file with .md5, .sha1, .sha256 and .sha512 beside
# it, and a detached signature .asc of each when a signing key is given (then the signatures get the
# four checksums too). With --artifact jni_pelorn-testkit, the test kit's artifact the same way (its
# POM depends on the API of the same version), into the same repository.
#
# usage: repository.sh --out FOLDER --version VERSION --date ISO-8601-UTC [--artifact NAME]
#                      --jar API_JAR --sources JAR --javadoc JAR [--natives PLATFORM=JAR]... [--sbom JSON]
#   NAME     jni_pelorn-api (the default) or jni_pelorn-testkit; its POM is release/maven/NAME.pom.in
#   PLATFORM a platform of cmake/platforms.txt with a classifier: its jar is stored under that classifier
#   FOLDER   the repository's root; the artifact goes to FOLDER/com/morvex/open/jni_pelorn-api/VERSION,
#            which is emptied first
#   --date   the release's time: the signatures' creation time
#
# Signing, from the environment:
#   JNI_PELORN_GPG_KEY         an ASCII-armoured OpenPGP secret key; unset or empty: the repository
#                              is written unsigned, and this says so
#   JNI_PELORN_GPG_PASSPHRASE  its passphrase, if it has one
# The key is imported into a temporary GnuPG home, removed afterwards; gpg runs with its clock set to
# --date, so an RSA or EdDSA key signs the same files with the same bytes every time (a DSA or ECDSA
# signature takes a random number and differs on each run).
#
# No maven-metadata.xml: a fixed version resolves without one, and a repository manager that
# receives the files writes its own.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../platforms.sh"

out= version= date= jar= sources= javadoc= sbom= artifact=jni_pelorn-api
natives=()
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    --date) date=$2; shift 2 ;;
    --artifact) artifact=$2; shift 2 ;;
    --jar) jar=$2; shift 2 ;;
    --sources) sources=$2; shift 2 ;;
    --javadoc) javadoc=$2; shift 2 ;;
    --natives) natives+=("$2"); shift 2 ;;
    --sbom) sbom=$2; shift 2 ;;
    *) echo "maven repository: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$out" ] || [ -z "$version" ] || [ -z "$date" ] || [ -z "$jar" ] || [ -z "$sources" ] ||
   [ -z "$javadoc" ]; then
  sed -n '/^# usage/,/^#   --date/p' "$0" >&2
  exit 2
fi
epoch=$(date -u -d "$date" +%s)

# The project's addresses, kept in one place.
property() { sed -n "s/^$1=//p" "$here/project.properties"; }
url=$(property url)
scm=$(property scm)
[ -n "$url" ] && [ -n "$scm" ] || { echo "maven repository: url or scm missing in $here/project.properties" >&2; exit 1; }
if [ "$(property placeholder)" = yes ]; then
  echo "maven repository: the POM's url and scm ($url) are placeholders (release/maven/project.properties)" >&2
fi

[ -f "$here/$artifact.pom.in" ] || { echo "maven repository: no POM template for $artifact" >&2; exit 2; }
dir=$out/com/morvex/open/$artifact/$version
rm -rf "$dir"
mkdir -p "$dir"
base=$dir/$artifact-$version

# The published classifiers, as the POM's description names them: "A, B and C".
classifiers=$(platforms published | awk '{c[NR] = $4} END {for (i = 1; i <= NR; i++) printf "%s%s", c[i], (i == NR ? "" : i == NR - 1 ? " and " : ", ")}')
sed "s|@VERSION@|$version|g; s|@URL@|$url|g; s|@SCM@|$scm|g; s|@CLASSIFIERS@|$classifiers|g" \
  "$here/$artifact.pom.in" >"$base.pom"
install -m 0644 "$jar" "$base.jar"
install -m 0644 "$sources" "$base-sources.jar"
install -m 0644 "$javadoc" "$base-javadoc.jar"
if [ -n "$sbom" ]; then install -m 0644 "$sbom" "$base-cyclonedx.json"; fi
for n in "${natives[@]}"; do
  # The jar of a published platform, named by its classifier.
  record=$(platform "${n%%=*}") || exit 2
  read -r _ _ _ classifier _ <<<"$record"
  [ "$classifier" != - ] || { echo "maven repository: ${n%%=*} is not published (no classifier)" >&2; exit 2; }
  install -m 0644 "${n#*=}" "$base-$classifier.jar"
done
chmod 0644 "$base.pom"
mapfile -t files < <(cd "$dir" && ls)

if [ -n "${JNI_PELORN_GPG_KEY:-}" ]; then
  gnupghome=$(mktemp -d /tmp/jni_pelorn-gpg.XXXXXX)
  # give_up WHY: gpg's words and WHY; the artifact's folder removed, so that no release goes out
  # unsigned when a key was given.
  give_up() {
    cat "$gnupghome/log" >&2 2>/dev/null || true
    echo "maven repository: $1; nothing written" >&2
    rm -rf "$dir"
    exit 1
  }
  trap 'gpgconf --homedir "$gnupghome" --kill all 2>/dev/null || true; rm -rf "$gnupghome"' EXIT
  gpg=(gpg --homedir "$gnupghome" --batch --quiet --no-tty)
  printf '%s\n' "$JNI_PELORN_GPG_KEY" >"$gnupghome/key.asc"
  "${gpg[@]}" --import "$gnupghome/key.asc" 2>"$gnupghome/log" || give_up "JNI_PELORN_GPG_KEY could not be imported"
  rm "$gnupghome/key.asc"
  # From here on gpg's clock stands at the release's time (the key must be older than that).
  gpg+=(--faked-system-time "$epoch!")
  fingerprint=$("${gpg[@]}" --list-secret-keys --with-colons 2>"$gnupghome/log" | awk -F: '$1 == "fpr" {print $10; exit}')
  [ -n "$fingerprint" ] || give_up "JNI_PELORN_GPG_KEY holds no secret key"
  sign=("${gpg[@]}" --local-user "$fingerprint" --armor --detach-sign --digest-algo SHA512 --no-emit-version)
  if [ -n "${JNI_PELORN_GPG_PASSPHRASE:-}" ]; then
    printf '%s' "$JNI_PELORN_GPG_PASSPHRASE" >"$gnupghome/passphrase"
    sign+=(--pinentry-mode loopback --passphrase-file "$gnupghome/passphrase")
  fi
  for f in "${files[@]}"; do
    "${sign[@]}" --output "$dir/$f.asc" "$dir/$f" 2>"$gnupghome/log" || give_up "gpg could not sign $f"
    "${gpg[@]}" --verify "$dir/$f.asc" "$dir/$f" 2>"$gnupghome/log" || give_up "the new signature of $f does not verify"
    chmod 0644 "$dir/$f.asc"
    files+=("$f.asc")
  done
  echo "maven repository: signed with the key $fingerprint, dated $date"
else
  echo "maven repository: UNSIGNED (no JNI_PELORN_GPG_KEY given): no .asc signatures were written"
fi

# The checksums as Maven writes them: the hexadecimal digest alone, no file name, no line end.
for f in "${files[@]}"; do
  for algorithm in md5 sha1 sha256 sha512; do
    printf '%s' "$("${algorithm}sum" "$dir/$f" | cut -d' ' -f1)" >"$dir/$f.$algorithm"
    chmod 0644 "$dir/$f.$algorithm"
  done
done
