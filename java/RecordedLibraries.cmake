# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Writes the loader's record of the libraries the API jar is released with (RecordedLibraries.java): for
# each platform given, its library's size, CRC-32 and SHA-256, and the name of the cache folder its
# natives jar is extracted into (<version>-<platform>-<16 hexadecimal digits of the SHA-256 of
# "<file>=<SHA-256>\n">, as the loader names it from a natives jar's descriptor). A warm start finds and
# checks its copy by these, opening no jar. The CRC-32 is read from the central directory of a zip that
# cmake -E tar makes of the file.
#
# usage: cmake -DOUT=.../RecordedLibraries.java -DVERSION=V -DWORK=DIR "-DLIBRARIES=PLATFORM=FILE|..."
#              -P RecordedLibraries.cmake
# LIBRARIES may be empty: the jar then records none, and every start reads the natives jar.

cmake_policy(VERSION 3.20)
foreach(_var OUT VERSION WORK)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "RecordedLibraries.cmake: -D${_var}= is missing")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/Platforms.cmake)

# _le(<out> HEX OFFSET BYTES): the little-endian number of BYTES bytes at byte OFFSET of HEX, in decimal.
function(_le out hex offset bytes)
  set(_value "")
  math(EXPR _last "${bytes} - 1")
  foreach(_i RANGE ${_last} 0 -1)
    math(EXPR _at "(${offset} + ${_i}) * 2")
    string(SUBSTRING "${hex}" ${_at} 2 _byte)
    string(APPEND _value "${_byte}")
  endforeach()
  math(EXPR _value "0x${_value}" OUTPUT_FORMAT DECIMAL)
  set(${out} ${_value} PARENT_SCOPE)
endfunction()

# _crc32(<out> FILE): the CRC-32 of FILE, 8 hexadecimal digits.
function(_crc32 out file)
  get_filename_component(_dir "${file}" DIRECTORY)
  get_filename_component(_name "${file}" NAME)
  set(_zip ${WORK}/crc.zip)
  file(REMOVE ${_zip})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${_zip} --format=zip ${_name}
                  WORKING_DIRECTORY ${_dir} RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "RecordedLibraries.cmake: cannot zip ${file}")
  endif()
  file(SIZE ${_zip} _size)
  math(EXPR _end "${_size} - 22")
  file(READ ${_zip} _end_record OFFSET ${_end} LIMIT 22 HEX)
  if(NOT _end_record MATCHES "^504b0506")
    message(FATAL_ERROR "RecordedLibraries.cmake: the zip of ${file} does not end in its directory")
  endif()
  _le(_directory "${_end_record}" 16 4)
  file(READ ${_zip} _entry OFFSET ${_directory} LIMIT 28 HEX)
  _le(_crc "${_entry}" 16 4)
  _le(_unpacked "${_entry}" 24 4)
  file(SIZE "${file}" _file_size)
  if(NOT _entry MATCHES "^504b0102" OR NOT _unpacked EQUAL _file_size)
    message(FATAL_ERROR "RecordedLibraries.cmake: no directory entry for ${file} in its zip")
  endif()
  math(EXPR _crc "${_crc}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${_crc}" 2 -1 _crc)
  string(LENGTH "${_crc}" _digits)
  while(_digits LESS 8)
    string(PREPEND _crc "0")
    math(EXPR _digits "${_digits} + 1")
  endwhile()
  set(${out} ${_crc} PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK})
string(REPLACE "|" ";" LIBRARIES "${LIBRARIES}")
set(_rows "")
foreach(_entry IN LISTS LIBRARIES)
  if(NOT _entry MATCHES "^([a-z0-9_]+-[a-z0-9_]+)=(.+)$")
    message(FATAL_ERROR "RecordedLibraries.cmake: '${_entry}' is not PLATFORM=FILE")
  endif()
  set(_platform ${CMAKE_MATCH_1})
  set(_file ${CMAKE_MATCH_2})
  if(NOT _platform IN_LIST JNI_PELORN_PLATFORMS)
    message(FATAL_ERROR "RecordedLibraries.cmake: ${_platform} is no platform of ${JNI_PELORN_PLATFORMS_FILE}")
  endif()
  if(NOT EXISTS "${_file}")
    message(FATAL_ERROR "RecordedLibraries.cmake: the library of ${_platform}, ${_file}, is missing")
  endif()
  set(_name ${JNI_PELORN_PLATFORM_${_platform}_LIBRARY})
  file(SIZE "${_file}" _size)
  file(SHA256 "${_file}" _sha)
  _crc32(_crc "${_file}")
  string(SHA256 _key "${_name}=${_sha}\n")
  string(SUBSTRING "${_key}" 0 16 _key)
  string(APPEND _rows "        {\"${_platform}\", \"${VERSION}-${_platform}-${_key}\", \"${_size}\", \"${_crc}\", \"${_sha}\"},\n")
endforeach()

set(_text "// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Written by java/RecordedLibraries.cmake from the libraries this jar is built with.
package com.morvex.open.dlsdk.loading;

/** The libraries released with these classes, for WarmStart and the checks of what is extracted. */
final class RecordedLibraries {
    private RecordedLibraries() {}

    /** Platform, cache folder, size, CRC-32 and SHA-256 (both in hexadecimal) of each library. */
    static final String[][] LIBRARIES = {
${_rows}    };
}
")
file(WRITE "${OUT}.tmp" "${_text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
