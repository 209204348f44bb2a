# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Jars whose bytes depend on their entries' contents alone.
#
# `jar` stamps each entry with its file's modification time (the manifest with the time it runs) and
# lists the entries of a folder in the order the file system gives them. Rewriting a jar with
# jni_pelorn_reproducible_jar_command puts its entries in name order, the manifest first, each stamped
# with one fixed time: SOURCE_DATE_EPOCH where it is set, else the time of the source tree's last
# commit. A change of that time rebuilds the jars (their commands depend on jar-date.txt).
#
# Included: sets JNI_PELORN_JAR_DATE and defines the function below.
# Run as a script (cmake -DJAR_TOOL=... -DJAR=... -DDATE=... -P ReproducibleJar.cmake): rewrites JAR.

if(CMAKE_SCRIPT_MODE_FILE)
  set(_dir ${JAR}.entries)
  file(REMOVE_RECURSE ${_dir})
  file(MAKE_DIRECTORY ${_dir})
  execute_process(COMMAND ${JAR_TOOL} --extract --file ${JAR} WORKING_DIRECTORY ${_dir} COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE _entries RELATIVE ${_dir} LIST_DIRECTORIES false ${_dir}/*)
  list(REMOVE_ITEM _entries META-INF/MANIFEST.MF)
  list(SORT _entries)
  if(EXISTS ${_dir}/META-INF/MANIFEST.MF)
    set(_manifest --manifest ${_dir}/META-INF/MANIFEST.MF)
  else()
    set(_manifest --no-manifest)
  endif()
  execute_process(COMMAND ${JAR_TOOL} --create --date=${DATE} --file ${JAR}.tmp ${_manifest} ${_entries}
    WORKING_DIRECTORY ${_dir} COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME ${JAR}.tmp ${JAR})
  file(REMOVE_RECURSE ${_dir})
  return()
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(_epoch $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _git_rc)
  if(NOT _git_rc EQUAL 0 OR NOT _epoch MATCHES "^[0-9]+$")
    set(_epoch 315532802)  # not a git checkout: 1980-01-01 00:00:02 UTC, the earliest time a jar holds
    message(STATUS "Jar entry time: no SOURCE_DATE_EPOCH and no git history, using ${_epoch}")
  endif()
endif()
set(_had_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${_epoch})  # string(TIMESTAMP) reads it
string(TIMESTAMP JNI_PELORN_JAR_DATE "%Y-%m-%dT%H:%M:%SZ" UTC)
if(_had_epoch STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
endif()
set(JNI_PELORN_JAR_DATE_FILE ${CMAKE_BINARY_DIR}/jar-date.txt)
file(CONFIGURE OUTPUT ${JNI_PELORN_JAR_DATE_FILE} CONTENT "${JNI_PELORN_JAR_DATE}\n")

# jni_pelorn_reproducible_jar_command(VAR JAR): in VAR, the COMMAND arguments that rewrite JAR, for
# add_custom_command (the jar's own command, or APPEND to add_jar's).
function(jni_pelorn_reproducible_jar_command var jar)
  set(${var} COMMAND ${CMAKE_COMMAND} -DJAR_TOOL=${Java_JAR_EXECUTABLE} -DJAR=${jar}
             -DDATE=${JNI_PELORN_JAR_DATE} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
      DEPENDS ${JNI_PELORN_JAR_DATE_FILE} PARENT_SCOPE)
endfunction()
