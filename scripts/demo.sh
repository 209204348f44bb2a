#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# The main job: a Java program driving the library against the stand-in engine. Installs only what
# building the library and running the demo need (scripts/install-deps.sh demo).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh demo >&2
cmake --preset demo >/dev/null
cmake --build --preset demo --target run-demo
