# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Writes the loader's table of platforms (PlatformTable.java) from cmake/platforms.txt, whose header
# tells its records: the platforms (id, library and engine file names, classifier; "-" becomes null),
# and the os.name and os.arch mappings. Fails, writing nothing, on a record it does not know.
#
# usage: cmake -DIN=cmake/platforms.txt -DOUT=.../PlatformTable.java -P PlatformTable.cmake

foreach(_arg IN ITEMS IN OUT)
  if(NOT DEFINED ${_arg})
    message(FATAL_ERROR "PlatformTable.cmake: -D${_arg}= is missing")
  endif()
endforeach()

file(STRINGS "${IN}" _lines)
set(_platforms "")
set(_oses "")
set(_arches "")
foreach(_line IN LISTS _lines)
  string(REGEX REPLACE "#.*" "" _line "${_line}")
  string(STRIP "${_line}" _line)
  if(_line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" _fields "${_line}")
  list(POP_FRONT _fields _kind)
  set(_quoted "")
  foreach(_field IN LISTS _fields)
    if(NOT _field MATCHES "^[A-Za-z0-9._+-]+$")
      message(FATAL_ERROR "PlatformTable.cmake: '${_field}' in '${_line}' is not a plain word")
    endif()
    if(_field STREQUAL "-")
      list(APPEND _quoted "null")
    else()
      list(APPEND _quoted "\"${_field}\"")
    endif()
  endforeach()
  list(LENGTH _quoted _count)
  list(JOIN _quoted ", " _row)
  if(_kind STREQUAL "platform" AND _count EQUAL 5)
    # The preset is the build's business, not the loader's.
    list(REMOVE_AT _quoted 4)
    list(JOIN _quoted ", " _row)
    string(APPEND _platforms "        {${_row}},\n")
  elseif(_kind STREQUAL "os" AND _count GREATER 1)
    string(APPEND _oses "        {${_row}},\n")
  elseif(_kind STREQUAL "arch" AND _count GREATER 1)
    string(APPEND _arches "        {${_row}},\n")
  else()
    message(FATAL_ERROR "PlatformTable.cmake: '${_line}' is no record of ${IN}")
  endif()
endforeach()

set(_text "// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Written by java/PlatformTable.cmake from cmake/platforms.txt: edit that file, not this one.
package com.morvex.open.dlsdk;

/** The platforms of cmake/platforms.txt, for Platform. */
final class PlatformTable {
    private PlatformTable() {}

    /** Id, library file, engine file, Maven classifier (null: built only for tests). */
    static final String[][] PLATFORMS = {
${_platforms}    };

    /** An OS, then the os.name prefixes (lower case) that are it. */
    static final String[][] OSES = {
${_oses}    };

    /** An arch, then the os.arch names (lower case) that are it. */
    static final String[][] ARCHES = {
${_arches}    };
}
")
file(WRITE "${OUT}.tmp" "${_text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
