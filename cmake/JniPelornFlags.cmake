# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Compiler and linker flags shared by every target of ours: warnings as errors, hidden symbols,
# and the hardening that every Linux build carries.
add_library(jni_pelorn_flags INTERFACE)
if(MSVC)
  # A native Windows build with Visual C++ (see .github/workflows/native.yml).
  target_compile_options(jni_pelorn_flags INTERFACE /W4 /WX /permissive- /utf-8 /EHsc /GS)
else()
  target_compile_options(jni_pelorn_flags INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror
    $<$<COMPILE_LANGUAGE:CXX>:-fvisibility-inlines-hidden>
    -fvisibility=hidden)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_compile_options(jni_pelorn_flags INTERFACE -fstack-protector-strong
    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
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
