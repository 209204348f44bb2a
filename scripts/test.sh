#!/usr/bin/env bash
# Builds everything and runs every test: native unit tests, JVM tests under -Xcheck:jni and the
# binary checks of the Linux build, then the 32-bit Windows and macOS arm64 cross builds with theirs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/install-cross.sh
for preset in dev win32 macos; do
  echo "=== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
