# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Writes the loader's table of platforms (PlatformTable.java) from cmake/platforms.txt, as
# cmake/Platforms.cmake reads it: the platforms (id, library and engine file names, classifier; "-"
# becomes null), their surrogates (folder, host, the engine's arch), and the os.name and os.arch
# mappings. Fails, writing nothing, on a field that is not a plain word.
#
# usage: cmake -DOUT=.../PlatformTable.java -P PlatformTable.cmake

if(NOT DEFINED OUT)
  message(FATAL_ERROR "PlatformTable.cmake: -DOUT= is missing")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/Platforms.cmake)

# _row(<out> WORD...): the words as the Java literals of one row, "{"a", null, ...}".
function(_row out)
  set(_quoted "")
  foreach(_word IN LISTS ARGN)
    if(NOT _word MATCHES "^[A-Za-z0-9._+-]+$")
      message(FATAL_ERROR "PlatformTable.cmake: '${_word}' of ${JNI_PELORN_PLATFORMS_FILE} is not a plain word")
    elseif(_word STREQUAL "-")
      list(APPEND _quoted "null")
    else()
      list(APPEND _quoted "\"${_word}\"")
    endif()
  endforeach()
  list(JOIN _quoted ", " _row)
  set(${out} "        {${_row}},\n" PARENT_SCOPE)
endfunction()

set(_platforms "")
foreach(_id IN LISTS JNI_PELORN_PLATFORMS)
  # The preset is the build's business, not the loader's.
  _row(_row ${_id} ${JNI_PELORN_PLATFORM_${_id}_LIBRARY} ${JNI_PELORN_PLATFORM_${_id}_ENGINE}
       ${JNI_PELORN_PLATFORM_${_id}_CLASSIFIER})
  string(APPEND _platforms "${_row}")
endforeach()
set(_surrogates "")
foreach(_id IN LISTS JNI_PELORN_SURROGATES)
  _row(_row ${_id} ${JNI_PELORN_SURROGATE_${_id}_FOLDER} ${JNI_PELORN_SURROGATE_${_id}_HOST}
       ${JNI_PELORN_SURROGATE_${_id}_ARCH})
  string(APPEND _surrogates "${_row}")
endforeach()
set(_oses "")
foreach(_os IN LISTS JNI_PELORN_OSES)
  _row(_row ${_os} ${JNI_PELORN_OS_${_os}})
  string(APPEND _oses "${_row}")
endforeach()
set(_arches "")
foreach(_arch IN LISTS JNI_PELORN_ARCHES)
  _row(_row ${_arch} ${JNI_PELORN_ARCH_${_arch}})
  string(APPEND _arches "${_row}")
endforeach()
set(_text "// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Written by java/PlatformTable.cmake from cmake/platforms.txt: edit that file, not this one.
package com.morvex.open.dlsdk.loading;

/** The platforms of cmake/platforms.txt, for Platform. */
final class PlatformTable {
    private PlatformTable() {}

    /** Id, library file, engine file, Maven classifier (null: built only for tests). */
    static final String[][] PLATFORMS = {
${_platforms}    };

    /** Platform id, the surrogate's folder, its host program, the engine's arch it serves. */
    static final String[][] SURROGATES = {
${_surrogates}    };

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
