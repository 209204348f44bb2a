#!/usr/bin/env bash
# Builds everything and runs every test:
#   linux-release  the portable Linux library (glibc 2.17 floor) and its binary check;
#   dev            native unit tests, JVM tests under -Xcheck:jni (also against the release
#                  library) and the binary checks of the developer build;
#   win32, macos   the cross builds and the binary checks of what they export, import and record;
#   then scripts/test-hardening.sh: the native tests and fuzz targets under AddressSanitizer,
#                  UndefinedBehaviorSanitizer and LeakSanitizer, and under valgrind memcheck.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/install-cross.sh
for preset in linux-release dev win32 macos; do
  echo "=== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
scripts/test-hardening.sh
