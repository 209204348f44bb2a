# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# The platforms of cmake/platforms.txt (its header tells the records), for the build and for scripts
# (cmake -P) that write from them; included in a build, a change to the file configures it again.
# Sets, each list in the file's order:
#   JNI_PELORN_PLATFORMS                the platform ids
#   JNI_PELORN_PLATFORM_<ID>_<FIELD>    FIELD (LIBRARY, ENGINE, CLASSIFIER, PRESET) of platform ID
#   JNI_PELORN_SURROGATES               the platform ids that have a surrogate
#   JNI_PELORN_SURROGATE_<ID>_<FIELD>   FIELD (FOLDER, HOST, ARCH, USE) of the surrogate of platform ID
#   JNI_PELORN_OSES, JNI_PELORN_OS_<OS>         the systems, and the os.name prefixes of each
#   JNI_PELORN_ARCHES, JNI_PELORN_ARCH_<ARCH>   the architectures, and the os.arch names of each
# and defines:
#   jni_pelorn_platform_of(<out> SYSTEM PROCESSOR)
#       the platform id of a system and processor as CMake names them (CMAKE_SYSTEM_NAME,
#       CMAKE_SYSTEM_PROCESSOR), mapped as the file maps os.name and os.arch; empty when the file has no
#       platform of that id
# Fails on a line it does not know.

set(JNI_PELORN_PLATFORMS_FILE ${CMAKE_CURRENT_LIST_DIR}/platforms.txt)
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${JNI_PELORN_PLATFORMS_FILE})
endif()

set(JNI_PELORN_PLATFORMS)
set(JNI_PELORN_SURROGATES)
set(JNI_PELORN_OSES)
set(JNI_PELORN_ARCHES)
file(STRINGS ${JNI_PELORN_PLATFORMS_FILE} _lines)
foreach(_line IN LISTS _lines)
  string(REGEX REPLACE "#.*" "" _line "${_line}")
  string(STRIP "${_line}" _line)
  if(_line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" _fields "${_line}")
  list(POP_FRONT _fields _kind _name)
  list(LENGTH _fields _count)
  if(_kind STREQUAL "platform" AND _count EQUAL 4)
    list(APPEND JNI_PELORN_PLATFORMS ${_name})
    foreach(_field IN ITEMS LIBRARY ENGINE CLASSIFIER PRESET)
      list(POP_FRONT _fields JNI_PELORN_PLATFORM_${_name}_${_field})
    endforeach()
  elseif(_kind STREQUAL "surrogate" AND _count EQUAL 4 AND _fields MATCHES ";(shipped|tests)$")
    list(APPEND JNI_PELORN_SURROGATES ${_name})
    foreach(_field IN ITEMS FOLDER HOST ARCH USE)
      list(POP_FRONT _fields JNI_PELORN_SURROGATE_${_name}_${_field})
    endforeach()
  elseif(_kind STREQUAL "os" AND _count GREATER 0)
    list(APPEND JNI_PELORN_OSES ${_name})
    set(JNI_PELORN_OS_${_name} ${_fields})
  elseif(_kind STREQUAL "arch" AND _count GREATER 0)
    list(APPEND JNI_PELORN_ARCHES ${_name})
    set(JNI_PELORN_ARCH_${_name} ${_fields})
  else()
    message(FATAL_ERROR "${JNI_PELORN_PLATFORMS_FILE}: '${_line}' is no record of the file")
  endif()
endforeach()
foreach(_id IN LISTS JNI_PELORN_SURROGATES)
  # list(FIND), not IN_LIST: scripts (cmake -P) read this file too, where that needs a policy set.
  list(FIND JNI_PELORN_PLATFORMS ${_id} _platform_at)
  list(FIND JNI_PELORN_ARCHES "${JNI_PELORN_SURROGATE_${_id}_ARCH}" _arch_at)
  if(_platform_at LESS 0 OR _arch_at LESS 0)
    message(FATAL_ERROR "${JNI_PELORN_PLATFORMS_FILE}: the surrogate of ${_id} names a platform or arch the file has not")
  endif()
endforeach()

function(jni_pelorn_platform_of out system processor)
  string(TOLOWER "${system}" _system)
  string(REGEX REPLACE "[^a-z0-9]" "" _os "${_system}")
  foreach(_name IN LISTS JNI_PELORN_OSES)
    foreach(_prefix IN LISTS JNI_PELORN_OS_${_name})
      string(FIND "${_system}" "${_prefix}" _at)
      if(_at EQUAL 0)
        set(_os ${_name})
      endif()
    endforeach()
  endforeach()
  string(TOLOWER "${processor}" _processor)
  string(REGEX REPLACE "[^a-z0-9_]" "" _arch "${_processor}")
  foreach(_name IN LISTS JNI_PELORN_ARCHES)
    if(_processor IN_LIST JNI_PELORN_ARCH_${_name})
      set(_arch ${_name})
    endif()
  endforeach()
  if("${_os}-${_arch}" IN_LIST JNI_PELORN_PLATFORMS)
    set(${out} ${_os}-${_arch} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()
