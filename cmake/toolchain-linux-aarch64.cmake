# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# aarch64 Linux with Debian's cross compiler (sysroot /usr/aarch64-linux-gnu). Its programs run under
# qemu-aarch64 on Debian's multiarch arm64 libraries (/lib/aarch64-linux-gnu, which the arm64 OpenJDK
# 17 brings; testenv/aarch64/java-arm64 runs the JVM tests on it), not on the cross sysroot: the
# sysroot's dynamic loader finds the multiarch libc once that is installed, and a loader and a libc of
# two builds hang threaded programs. char is signed, as in Apple's arm64 ABI (Linux's own is unsigned),
# so this build executes the macOS build's arm64 code paths as far as a Linux machine can.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_C_FLAGS_INIT -fsigned-char)
set(CMAKE_CXX_FLAGS_INIT -fsigned-char)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
