#!/usr/bin/env bash
# The main job: a Java program driving the library against the stand-in engine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh >&2
cmake --preset dev >/dev/null
cmake --build --preset dev >/dev/null
cmake --build --preset dev --target run-demo
