# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# The surrogate's result codes as the layer mirrors them: each DL_ERR_SURROGATE_<NAME> = <code> of the
# header is SurrogateException's <NAME> = <code>, and the class has no other.
#
# usage: cmake -DHEADER=include/jni_pelorn/surrogate_codes.h -DJAVA=.../SurrogateException.java -P check_surrogate_codes.cmake
file(READ ${HEADER} _header)
file(READ ${JAVA} _java)
string(REGEX MATCHALL "DL_ERR_SURROGATE_[A-Z_]+ = [0-9]+" _declared "${_header}")
string(REGEX MATCHALL "public static final int [A-Z_]+ = [0-9]+" _mirrored "${_java}")
set(_expected)
foreach(_code IN LISTS _declared)
  string(REGEX REPLACE "^DL_ERR_SURROGATE_" "" _code "${_code}")
  list(APPEND _expected "${_code}")
endforeach()
set(_found)
foreach(_code IN LISTS _mirrored)
  string(REGEX REPLACE "^public static final int " "" _code "${_code}")
  list(APPEND _found "${_code}")
endforeach()
list(SORT _expected)
list(SORT _found)
if(NOT _expected OR NOT _expected STREQUAL _found)
  message(FATAL_ERROR "SurrogateException mirrors [${_found}], the header declares [${_expected}]")
endif()
message(STATUS "the layer mirrors the surrogate's codes: ${_found}")
