# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# nlohmann JSON from Debian (3.11), put on the include path alone: cross builds must not see the
# host's whole /usr/include.
find_path(JNI_PELORN_NLOHMANN_ROOT nlohmann/json.hpp HINTS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(STRINGS ${JNI_PELORN_NLOHMANN_ROOT}/nlohmann/detail/abi_macros.hpp _nl_version
     REGEX "#define NLOHMANN_JSON_VERSION_(MAJOR|MINOR|PATCH) [0-9]+")
string(REGEX REPLACE ".*MAJOR ([0-9]+).*MINOR ([0-9]+).*PATCH ([0-9]+).*" "\\1.\\2.\\3" JNI_PELORN_NLOHMANN_VERSION "${_nl_version}")
if(NOT JNI_PELORN_NLOHMANN_VERSION MATCHES "^3\\.11\\.")
  message(FATAL_ERROR "nlohmann JSON 3.11 needed, found ${JNI_PELORN_NLOHMANN_VERSION}")
endif()
set(_nl_only ${CMAKE_BINARY_DIR}/nlohmann-only)
file(MAKE_DIRECTORY ${_nl_only})
file(CREATE_LINK ${JNI_PELORN_NLOHMANN_ROOT}/nlohmann ${_nl_only}/nlohmann SYMBOLIC)
add_library(jni_pelorn_nlohmann INTERFACE)
target_include_directories(jni_pelorn_nlohmann SYSTEM INTERFACE ${_nl_only})
message(STATUS "nlohmann JSON ${JNI_PELORN_NLOHMANN_VERSION} from ${JNI_PELORN_NLOHMANN_ROOT}")
