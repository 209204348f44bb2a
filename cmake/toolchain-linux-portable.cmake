# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Linux x86-64 release build that loads on old distributions: zig's compiler driver targets glibc
# 2.17 and links its own C++ runtime statically, so the library needs no system libstdc++.
# scripts/install-cross.sh puts the driver in the tool cache.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER ${CMAKE_CURRENT_LIST_DIR}/zig/zig-cc)
set(CMAKE_CXX_COMPILER ${CMAKE_CURRENT_LIST_DIR}/zig/zig-c++)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
set(JNI_PELORN_PORTABLE_LINUX ON)
# The shipped library carries its symbol table but no debug information: zig's driver takes
# --strip-debug for a full strip, so the debug sections are removed after the link
# (JniPelornExports.cmake).
find_program(JNI_PELORN_OBJCOPY NAMES llvm-objcopy-14 llvm-objcopy REQUIRED)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
