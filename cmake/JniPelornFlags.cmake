# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Compiler and linker flags shared by every target of ours: warnings as errors, hidden symbols,
# and the hardening that every Linux build carries.
#
# Test code (targets whose property JNI_PELORN_TEST_CODE is set: the test programs, their fakes and
# GoogleTest where a build compiles it) is compiled without optimisation. Its programs run for a
# second or two, while compiling GoogleTest's and gmock's templates at -O2 took most of each build's
# processor time (a native test source: 14 s at -O2 -g, 8 s at -O0 -g). What the tests exercise, the
# bridge and the stand-in engine, keeps the build's own flags. _FORTIFY_SOURCE needs optimisation,
# so test code goes without it.
add_library(jni_pelorn_flags INTERFACE)
set(_jni_pelorn_test_code $<BOOL:$<TARGET_PROPERTY:JNI_PELORN_TEST_CODE>>)
if(MSVC)
  # A native Windows build with Visual C++ (see .github/workflows/native.yml).
  target_compile_options(jni_pelorn_flags INTERFACE /W4 /WX /permissive- /utf-8 /EHsc /GS)
else()
  target_compile_options(jni_pelorn_flags INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror
    $<$<COMPILE_LANGUAGE:CXX>:-fvisibility-inlines-hidden>
    -fvisibility=hidden
    $<${_jni_pelorn_test_code}:-O0>)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_compile_options(jni_pelorn_flags INTERFACE -fstack-protector-strong
    $<$<AND:$<NOT:$<CONFIG:Debug>>,$<NOT:${_jni_pelorn_test_code}>>:-D_FORTIFY_SOURCE=2>)
  target_link_options(jni_pelorn_flags INTERFACE
    -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
endif()

if(JNI_PELORN_PORTABLE_LINUX)
  # zig's driver takes linker options as -Wl,a,b only.
  foreach(lang C CXX)
    set(CMAKE_${lang}_LINKER_WRAPPER_FLAG "-Wl,")
    set(CMAKE_${lang}_LINKER_WRAPPER_FLAG_SEP ",")
  endforeach()
endif()
