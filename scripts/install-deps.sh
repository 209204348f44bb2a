#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages. Run as root on Debian 12.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang-14 lld-14 llvm-14 libclang-rt-14-dev
  nlohmann-json3-dev libgtest-dev
  openjdk-17-jdk-headless default-jdk-headless junit5
  valgrind
  g++-mingw-w64-i686 binutils-mingw-w64-i686
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
