# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# GoogleTest for the tests of this build: Debian's compiled library on the build machine, and for a
# cross build the sources that Debian's googletest package installs, compiled with the cross compiler.
if(CMAKE_CROSSCOMPILING)
  set(JNI_PELORN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
  if(NOT EXISTS ${JNI_PELORN_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${JNI_PELORN_GTEST_SOURCE}: run scripts/install-deps.sh (googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  if(NOT TARGET gtest)
    add_subdirectory(${JNI_PELORN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  endif()
  foreach(t gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${t})
      add_library(GTest::${t} ALIAS ${t})
    endif()
    # Test code (JniPelornFlags.cmake); GoogleTest's own build takes no flags of ours.
    target_compile_options(${t} PRIVATE -O0)
  endforeach()
else()
  find_package(GTest REQUIRED)  # imported targets are seen in the including folder only: once per folder
endif()
include(GoogleTest)

# jni_pelorn_gtests(TARGET PREFIX): TARGET's GoogleTest cases for CTest. Built for this machine, each
# case is a test of its own, PREFIX.Suite.Case (listed when ctest runs, so building never runs the
# binary). Under an emulator (qemu-user, the test machine) a process start costs most of a second of
# emulated start-up, and in the sanitizer build LeakSanitizer's check at each exit about as long, so
# there the binary runs once, all its cases in the one test PREFIX.all. TARGET is test code
# (JniPelornFlags.cmake).
function(jni_pelorn_gtests target prefix)
  set_target_properties(${target} PROPERTIES JNI_PELORN_TEST_CODE ON)
  if(CMAKE_CROSSCOMPILING_EMULATOR OR JNI_PELORN_SANITIZE)
    add_test(NAME ${prefix}.all COMMAND ${target})
  else()
    gtest_discover_tests(${target} TEST_PREFIX "${prefix}." DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
