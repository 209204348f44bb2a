#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Builds everything and runs every test, in layers:
#   linux-release  the portable Linux library (glibc 2.17 floor) and its binary check;
#   dev-build, dev the developer build, as soon as the installs allow; then, once the release library
#                  is built, native unit tests, JVM tests under -Xcheck:jni (also against the release
#                  library) and the binary checks of the developer build; the surrogate's chain
#                  (its i686 host under qemu-i386 with the i686 stand-in engine, and an x86-64 host);
#   win32, macos   the cross builds and the binary checks of what they export, import and record;
#                  for win32 also the Windows layer: the DLL's entry points called under Wine, and
#                  the test machine used from a folder under /tmp;
#   win64          the Windows x64 build: the x64 bridge, the surrogate and its 32-bit host, their
#                  binary checks, and the native harness under Wine (a 64-bit prefix with its 32-bit
#                  side, in the test machine) beside the x64 stand-in engine and over the surrogate;
#   win32-testlibs, win64-testlibs, macos-testlibs
#                  the stand-in engine and the JVM tests' JNI library for the hosted workflow's
#                  Windows and macOS jobs, checked for what they export and import;
#   linux-i686     the bridge and the stand-in engine for 32-bit x86, the JVM tests on the i386
#                  OpenJDK 17 (a 32-bit HotSpot, with its JIT) under -Xcheck:jni, in the test machine
#                  (testenv/vm) where this kernel starts no 32-bit program;
#   linux-aarch64  the native and engine tests built for arm64 with signed char, run by qemu-aarch64;
#   release-twice  scripts/test-release.sh: the release (scripts/release.sh) made twice, from this
#                  tree and from a copy in another folder, signed with a throwaway key, compared byte
#                  for byte, its archives' entries, its signatures and checksums, and its Maven
#                  repository resolved offline by Maven for a call from the resolved class path;
#   sanitizers     scripts/test-hardening.sh --sanitizers: the native tests and fuzz targets under
#                  AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer;
#   valgrind       scripts/test-hardening.sh --valgrind: the developer build's native tests under
#                  valgrind memcheck.
#   installs       scripts/install-deps.sh rest: the Debian packages that the first installs left out
#                  (the foreign architectures' packages, emulators, cross compilers, Wine, the
#                  servers), installed while the layers that need none of them build. It only adds
#                  packages: it refuses to change one that is installed.
# Before them, the first installs, and the hosted workflow (.github/workflows) is linted with actionlint.
# The first installs also bring every installed package that the rest would move (libc6 and its
# headers, the JDK: the foreign architectures' copies must be of the same version) to its new version,
# so that no build reads the system's headers, libraries or JDK while apt changes them.
#
# The layers run side by side (scripts/layers.sh): each in the background, its output in
# build/test-logs/<layer>.log, printed whole when it fails; a layer that uses another's build starts
# once that one has passed. Each preset's tests run two at a time (its test preset's jobs). The last
# lines give each layer's time; any failure fails the command.
set -euo pipefail
cd "$(dirname "$0")/.."
# What the first layers need, and every upgrade the rest brings; the rest is installed by the layer
# "installs" while they build.
scripts/install-deps.sh first
scripts/install-cross.sh
node .github/lint-workflows.cjs  # the hosted workflow (.github/workflows), which runs only where the project is hosted
echo "=== first installs and lint: $SECONDS s"

# preset PRESET: configures, builds and tests one preset; build PRESET: the first two alone.
build() {
  cmake --preset "$1"
  cmake --build --preset "$1" --parallel 2
}
preset() {
  build "$1"
  ctest --preset "$1"
}

. scripts/layers.sh
# Six at once: the installs wait mostly on the disk, and each emulated CPU is one thread, so that the
# two cores stay busy while the long emulated runs start as soon as their packages are in.
JNI_PELORN_LAYERS=${JNI_PELORN_LAYERS:-6}
# Declared in the order they start: the builds that need only the first installs while the rest are
# installed, then the developer build that the longest chain of layers waits for (dev, then
# release-twice), and the long runs in an emulated CPU, so that they overlap the builds of the others.
layer installs -- scripts/install-deps.sh rest
layer linux-release -- preset linux-release
layer macos -- preset macos
layer dev-build --after installs -- build dev
layer win32 --after installs -- preset win32
layer linux-i686 --after installs -- preset linux-i686
layer linux-aarch64 --after installs -- preset linux-aarch64
# Configured again once the release library is there: its tests also load that library.
layer dev --after dev-build linux-release -- preset dev
# On no layer's way: it yields the processor to those that others wait for.
layer sanitizers -- nice -n 19 scripts/test-hardening.sh --sanitizers
layer win32-testlibs --after installs -- preset win32-testlibs
# The Windows x64 build: the bridge and the surrogate's binary checks, the native harness under Wine in
# the test machine beside the x64 engine and over the surrogate to its 32-bit host.
layer win64 --after installs -- preset win64
layer win64-testlibs --after installs -- preset win64-testlibs
layer macos-testlibs -- preset macos-testlibs
layer valgrind --after dev -- scripts/test-hardening.sh --valgrind
layer release-twice --after linux-release dev win32 win64 macos -- scripts/test-release.sh
if ! run_layers build/test-logs; then
  echo "=== FAILED after $SECONDS s: see the layers marked FAILED above" >&2
  exit 1
fi
# Which route the 32-bit programs took, for the time's sake: the test machine costs most of it.
if testenv/vm/starts-i386; then
  route="this kernel started the 32-bit programs"
else
  route="32-bit programs ran in the test machine"
fi
echo "=== all tests passed in $SECONDS s ($route)"
