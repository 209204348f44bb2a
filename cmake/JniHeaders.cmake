# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# jni.h comes from the JDK; jni_md.h from the JDK for Linux and macOS (both Unix: default
# visibility, no calling-convention keyword), and from cmake/win32 for the MinGW build of 32-bit
# Windows, since the JDK installed here has none. Native builds use their own JDK's.
set(_jni_hints)
if(DEFINED ENV{JAVA_HOME})
  list(APPEND _jni_hints $ENV{JAVA_HOME}/include)
endif()
list(APPEND _jni_hints /usr/lib/jvm/default-java/include /usr/lib/jvm/java-17-openjdk-amd64/include)
find_path(JNI_PELORN_JNI_H_DIR jni.h HINTS ${_jni_hints} NO_CMAKE_FIND_ROOT_PATH REQUIRED)

if(MINGW)
  set(JNI_PELORN_JNI_MD_DIR ${CMAKE_CURRENT_LIST_DIR}/win32)
elseif(EXISTS ${JNI_PELORN_JNI_H_DIR}/win32 AND WIN32)
  set(JNI_PELORN_JNI_MD_DIR ${JNI_PELORN_JNI_H_DIR}/win32)   # a native build with a Windows JDK
elseif(EXISTS ${JNI_PELORN_JNI_H_DIR}/darwin AND APPLE)
  set(JNI_PELORN_JNI_MD_DIR ${JNI_PELORN_JNI_H_DIR}/darwin)  # a native build with a macOS JDK
else()
  set(JNI_PELORN_JNI_MD_DIR ${JNI_PELORN_JNI_H_DIR}/linux)
endif()

add_library(jni_pelorn_jni_headers INTERFACE)
target_include_directories(jni_pelorn_jni_headers SYSTEM INTERFACE
  ${JNI_PELORN_JNI_H_DIR} ${JNI_PELORN_JNI_MD_DIR})
message(STATUS "jni.h from ${JNI_PELORN_JNI_H_DIR}, jni_md.h from ${JNI_PELORN_JNI_MD_DIR}")
