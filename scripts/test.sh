#!/usr/bin/env bash
# Builds everything and runs every test: native unit tests, JVM tests under -Xcheck:jni, binary checks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset dev
cmake --build --preset dev
ctest --preset dev
