# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Writes the JUnit console launcher jar the JVM tests run with, from Debian's standalone jar, so that it
# starts on Java 8 to 10 as well. Debian builds the launcher's shadowed open-test-reporting classes as
# class files of version 55 (Java 11), and its listener OpenTestReportGeneratingListener, registered as a
# service, loads some of them on every run: a Java 8 JVM would stop with UnsupportedClassVersionError.
# This copy leaves out every class file newer than MAJOR (outside META-INF/versions, which only Java 9
# and later read), the service entries that name one of them, and the manifest's Class-Path (Debian's
# /usr/share/java jars, which no other machine has), so that this build runs what a JVM elsewhere runs.
#
# usage: cmake -DJAR_TOOL=jar -DIN=junit-platform-console-standalone.jar -DOUT=junit.jar -DMAJOR=52
#              -P JUnitForJava8.cmake

cmake_minimum_required(VERSION 3.25)

foreach(_arg IN ITEMS JAR_TOOL IN OUT MAJOR)
  if(NOT DEFINED ${_arg})
    message(FATAL_ERROR "JUnitForJava8.cmake: -D${_arg}= is missing")
  endif()
endforeach()

set(_dir ${OUT}.entries)
file(REMOVE_RECURSE ${_dir})
file(MAKE_DIRECTORY ${_dir})
execute_process(COMMAND ${JAR_TOOL} --extract --file ${IN} WORKING_DIRECTORY ${_dir} COMMAND_ERROR_IS_FATAL ANY)

file(GLOB_RECURSE _classes RELATIVE ${_dir} LIST_DIRECTORIES false ${_dir}/*.class)
set(_kept 0)
set(_removed)
foreach(_class IN LISTS _classes)
  if(_class MATCHES "^META-INF/versions/")
    continue()
  endif()
  # Bytes 6-7 of a class file: its major version, big-endian.
  file(READ ${_dir}/${_class} _major OFFSET 6 LIMIT 2 HEX)
  math(EXPR _major "0x${_major}")
  if(_major GREATER MAJOR)
    file(REMOVE ${_dir}/${_class})
    string(REGEX REPLACE "\\.class$" "" _name "${_class}")
    string(REPLACE "/" "." _name "${_name}")
    list(APPEND _removed ${_name})
  else()
    math(EXPR _kept "${_kept} + 1")
  endif()
endforeach()
# Then every class that names a class left out, until none does: the launcher's listener of the open
# test report and its helpers go too.
set(_gone ${_removed})
while(_gone)
  set(_names)
  foreach(_name IN LISTS _gone)
    string(REPLACE "." "/" _name "${_name}")
    string(REPLACE "$" "[$]" _name "${_name}")
    list(APPEND _names "${_name}")
  endforeach()
  list(JOIN _names "|" _pattern)
  set(_gone)
  file(GLOB_RECURSE _classes RELATIVE ${_dir} LIST_DIRECTORIES false ${_dir}/*.class)
  foreach(_class IN LISTS _classes)
    if(_class MATCHES "^META-INF/versions/")
      continue()
    endif()
    file(STRINGS ${_dir}/${_class} _refs REGEX "(${_pattern})(;|$)" LIMIT_COUNT 1)
    if(_refs)
      file(REMOVE ${_dir}/${_class})
      math(EXPR _kept "${_kept} - 1")
      string(REGEX REPLACE "\\.class$" "" _name "${_class}")
      string(REPLACE "/" "." _name "${_name}")
      list(APPEND _gone ${_name})
      list(APPEND _removed ${_name})
    endif()
  endforeach()
endwhile()
list(LENGTH _removed _removed_count)

# Service entries naming a class left out.
file(GLOB _services ${_dir}/META-INF/services/*)
foreach(_service IN LISTS _services)
  file(STRINGS ${_service} _lines)
  set(_text "")
  foreach(_line IN LISTS _lines)
    string(STRIP "${_line}" _entry)
    if(_entry IN_LIST _removed)
      message(STATUS "JUnitForJava8.cmake: leaving out the service ${_entry}")
      continue()
    endif()
    string(APPEND _text "${_line}\n")
  endforeach()
  file(WRITE ${_service} "${_text}")
endforeach()

# The manifest without its Class-Path entry (the entry and its continuation lines).
set(_manifest ${OUT}.manifest)
file(STRINGS ${_dir}/META-INF/MANIFEST.MF _lines)
set(_text "")
set(_in_class_path FALSE)
foreach(_line IN LISTS _lines)
  string(REGEX REPLACE "\r$" "" _line "${_line}")
  if(_line MATCHES "^Class-Path:")
    set(_in_class_path TRUE)
  elseif(_in_class_path AND _line MATCHES "^ ")
  elseif(NOT _line STREQUAL "")
    set(_in_class_path FALSE)
    string(APPEND _text "${_line}\n")
  endif()
endforeach()
file(WRITE ${_manifest} "${_text}")
file(REMOVE ${_dir}/META-INF/MANIFEST.MF)

execute_process(COMMAND ${JAR_TOOL} --create --file ${OUT}.tmp --manifest ${_manifest} -C ${_dir} .
  COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${OUT}.tmp ${OUT})
file(REMOVE_RECURSE ${_dir})
file(REMOVE ${_manifest})
message(STATUS "JUnitForJava8.cmake: ${OUT}: ${_kept} class files of version ${MAJOR} or older, "
               "${_removed_count} left out (newer, or naming one left out)")
