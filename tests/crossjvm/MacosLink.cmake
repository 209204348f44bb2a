# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# jni_pelorn_macos_link_stubs(TARGET STUB...): links TARGET, a library cross-built for macOS, against
# text stubs (cmake/gen_macos_stubs.sh) of the libraries named (libSystem, libc++, libpelorn,
# libjni_pelorn), written just before the link from the symbols TARGET's own objects use.
function(jni_pelorn_macos_link_stubs target)
  set(stubs ${CMAKE_CURRENT_BINARY_DIR}/${target}-stubs)
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/gen_macos_stubs.sh ${stubs} ${CMAKE_NM} $<TARGET_OBJECTS:${target}>
    COMMAND_EXPAND_LISTS VERBATIM)
  foreach(stub IN LISTS ARGN)
    # A link option, not a library: the file is written by the link step itself.
    target_link_options(${target} PRIVATE ${stubs}/${stub}.tbd)
  endforeach()
endfunction()
