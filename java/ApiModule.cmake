# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# The API jar's module descriptor. The jar stays one of Java 8 classes: its descriptor is of Java 9, as
# META-INF/versions/9/module-info.class of a multi-release jar (its manifest says Multi-Release: true),
# which Java 8 and the class path never read.
#
# The descriptor (api/src/main/java9/module-info.java.in) exports the package of the service type the
# natives modules provide to those modules alone: com.morvex.open.dlsdk.natives.<os>.<arch> for each
# platform of cmake/platforms.txt, as the natives jars name themselves (release/natives-jar.sh, whose
# compilation of a natives module fails if its name is missing here).
#
# jni_pelorn_api_module_command(VAR JAR MODULE): in VAR, the COMMAND arguments that add the descriptor
# of module MODULE to JAR, for add_custom_command (APPEND to add_jar's, before the reproducible
# rewrite); its source is written at configure time.

set(_api_module_template ${CMAKE_CURRENT_LIST_DIR}/api/src/main/java9/module-info.java.in)
include(Platforms)  # JNI_PELORN_PLATFORMS

function(jni_pelorn_api_module_command var jar module)
  set(_natives_modules)
  foreach(_platform IN LISTS JNI_PELORN_PLATFORMS)
    string(REPLACE "-" "." _os_arch "${_platform}")
    list(APPEND _natives_modules ${module}.natives.${_os_arch})
  endforeach()

  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/api-module)
  set(JNI_PELORN_MODULE_NAME ${module})
  string(JOIN ",\n        " JNI_PELORN_NATIVES_MODULES ${_natives_modules})
  configure_file(${_api_module_template} ${_dir}/module-info.java @ONLY)
  # Qualified exports name modules built after this one: javac's [module] warning of a module not found.
  set(${var}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_dir}/classes
    COMMAND ${Java_JAVAC_EXECUTABLE} ${_java_tool_jvm} --release 9 -encoding UTF-8 -Xlint:all,-module -Werror
            --patch-module ${module}=${jar} -d ${_dir}/classes ${_dir}/module-info.java
    COMMAND ${Java_JAR_EXECUTABLE} --update --file ${jar} --release 9 -C ${_dir}/classes module-info.class
    DEPENDS ${_dir}/module-info.java
    PARENT_SCOPE)
  set(JNI_PELORN_API_MODULE_SOURCE ${_dir}/module-info.java PARENT_SCOPE)
endfunction()
