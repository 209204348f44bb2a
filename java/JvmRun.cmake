# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# How the JVMs of the tests and the demo are started (included by java/CMakeLists.txt).
# What they are given names the folders and the separator of the system they run on:
#   JNI_PELORN_JVM_LIBRARY_DIR   their java.library.path, the folder the generator writes the bridge to
#                                (lib/ of a Ninja build; lib/<CONFIG>, or bin/<CONFIG> for Windows DLLs,
#                                of a multi-config one), which the stand-in engine and the test JNI
#                                library share with it;
#   jni_pelorn_jvm_path(OUT ITEM...)   class and module paths joined with the system's separator (';' on
#                                Windows, as $<SEMICOLON> so that the path stays one argument; ':' else).
# The test tests/hosted/check_multi_config.cmake checks both on a multi-config build.
set(JNI_PELORN_JVM_LIBRARY_DIR "$<TARGET_FILE_DIR:jni_pelorn>")
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(JNI_PELORN_JVM_PATH_SEPARATOR "$<SEMICOLON>")
else()
  set(JNI_PELORN_JVM_PATH_SEPARATOR ":")
endif()
function(jni_pelorn_jvm_path out)
  string(JOIN "${JNI_PELORN_JVM_PATH_SEPARATOR}" _path ${ARGN})
  set(${out} "${_path}" PARENT_SCOPE)
endfunction()

# jni_pelorn_jvm_run(TEST JAVA ARG...): a test running one JVM (JAVA: the java executable, with any
# options of its own) under -Xcheck:jni through run-jvm-tests.sh, which fails the test on a failed run
# or on any warning line of the JNI checker or the JDK.
set(_jvm_runner ${CMAKE_CURRENT_SOURCE_DIR}/run-jvm-tests.sh)
function(jni_pelorn_jvm_run test java)
  add_test(NAME ${test}
    COMMAND sh ${_jvm_runner} ${CMAKE_CURRENT_BINARY_DIR}/${test}.log ${java} -Xcheck:jni ${ARGN})
  set_tests_properties(${test} PROPERTIES LABELS jvm)
  jni_pelorn_jvm_environment(${test})
endfunction()
# jni_pelorn_jvm_environment(TEST...): on Windows, which looks for a DLL's dependencies on PATH and not
# beside the DLL, the folder of the bridge and the engine first on PATH of TESTs.
function(jni_pelorn_jvm_environment)
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    set_tests_properties(${ARGN} PROPERTIES
      ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:$<SHELL_PATH:${JNI_PELORN_JVM_LIBRARY_DIR}>")
  endif()
endfunction()
