# What the bridge library exports and how it finds the engine: the JNI entry points alone, and the
# engine library found next to the bridge.
function(jni_pelorn_export_policy target)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set_target_properties(${target} PROPERTIES
      BUILD_WITH_INSTALL_RPATH ON
      INSTALL_RPATH "$ORIGIN"
      LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/jni_pelorn.map)
    target_link_options(${target} PRIVATE
      -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/jni_pelorn.map
      -Wl,--exclude-libs,ALL
      -Wl,--enable-new-dtags
      -Wl,--as-needed)
  endif()
endfunction()
