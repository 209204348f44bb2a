#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages. Run as root on Debian 12.
#
# Besides the host's tools, the builds that are executed here need:
#   the i386 architecture        for Wine's 32-bit half and the 32-bit JDK;
#   wine, wine32:i386            to run the Windows DLL's tests and demo;
#   openjdk-17-jdk-headless:i386 a 32-bit HotSpot for the i686 Linux build's JVM tests; it must be
#                                the same version as the amd64 JDK (Multi-Arch: same), so both are
#                                named in one apt-get call whenever either is missing or they differ;
#   g++-i686-linux-gnu           the i686 Linux build;
#   g++-aarch64-linux-gnu        the aarch64 Linux build, run by qemu-user;
#   googletest                   GoogleTest's sources, built by each cross toolchain.
# At the end every tool the test command calls is checked for, and a missing one fails the run by name.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang-14 lld-14 llvm-14 libclang-rt-14-dev
  nlohmann-json3-dev libgtest-dev googletest
  openjdk-17-jdk-headless default-jdk-headless junit5
  valgrind
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386
  qemu-user
  g++-i686-linux-gnu g++-aarch64-linux-gnu
)
jdk=openjdk-17-jdk-headless

installed_version() {
  { dpkg-query -W -f='${Status} ${Version}' "$1" 2>/dev/null || true; } | sed -n 's/^install ok installed //p'
}

export DEBIAN_FRONTEND=noninteractive
update_needed=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "adding the i386 architecture"
  dpkg --add-architecture i386
  update_needed=1
fi

missing=()
for p in "${packages[@]}"; do
  [ -n "$(installed_version "$p")" ] || missing+=("$p")
done
# The two JDKs go together, so apt can keep their versions equal.
amd64_jdk=$(installed_version "$jdk:amd64")
i386_jdk=$(installed_version "$jdk:i386")
if [ -z "$amd64_jdk" ] || [ -z "$i386_jdk" ] || [ "$amd64_jdk" != "$i386_jdk" ]; then
  missing+=("$jdk:amd64" "$jdk:i386")
fi

if [ ${#missing[@]} -gt 0 ] || [ "$update_needed" = 1 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -q
  if [ ${#missing[@]} -gt 0 ]; then
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
fi

# What the test command runs, by the name it calls it.
need=(
  cmake ninja g++ clang-14 i686-w64-mingw32-g++-win32 i686-w64-mingw32-dlltool
  wine wineserver wineboot qemu-aarch64 i686-linux-gnu-g++ aarch64-linux-gnu-g++ valgrind
  /usr/lib/jvm/java-17-openjdk-amd64/bin/java /usr/lib/jvm/java-17-openjdk-i386/bin/java
  /usr/lib/wine/wine /usr/src/googletest/CMakeLists.txt /usr/aarch64-linux-gnu/lib/ld-linux-aarch64.so.1
)
absent=()
for n in "${need[@]}"; do
  case $n in
    /*) [ -e "$n" ] || absent+=("$n") ;;
    *) command -v "$n" >/dev/null || absent+=("$n") ;;
  esac
done
if [ ${#absent[@]} -gt 0 ]; then
  echo "install-deps: still missing after installing: ${absent[*]}" >&2
  exit 1
fi
a=$(installed_version "$jdk:amd64")
i=$(installed_version "$jdk:i386")
if [ "$a" != "$i" ]; then
  echo "install-deps: $jdk is $a for amd64 but $i for i386; they must be the same version" >&2
  exit 1
fi
