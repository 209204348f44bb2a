# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# What the bridge library exports and how it binds the engine, per platform:
#   Linux    the JNI names alone (version script), NEEDED libpelorn.so, RUNPATH $ORIGIN;
#   Windows  only the JNI names (module definition file: stdcall-decorated on 32-bit x86, as they are
#            on x64), the engine's functions imported by undecorated name from pelorn.dll, the C++
#            runtime linked in;
#   macOS    the JNI names alone, install name @rpath/libjni_pelorn.dylib, sole run path
#            @loader_path, loading @rpath/libpelorn.dylib, libjvm.dylib and libjawt.dylib.
# `objects` is the object library holding the entry points.
function(jni_pelorn_export_policy target objects)
  set(dir ${PROJECT_SOURCE_DIR}/cmake)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_libraries(${target} PRIVATE pelorn)
    set_target_properties(${target} PROPERTIES
      BUILD_WITH_INSTALL_RPATH ON
      INSTALL_RPATH "$ORIGIN"
      LINK_DEPENDS ${dir}/linux/jni_pelorn.map)
    target_link_options(${target} PRIVATE -Wl,--version-script=${dir}/linux/jni_pelorn.map -Wl,--as-needed)
    if(NOT JNI_PELORN_SANITIZE)
      # clang leaves the sanitizer runtime to the executable, so a sanitized library has undefined names.
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    if(NOT JNI_PELORN_PORTABLE_LINUX)
      # GNU ld: keep static archives' symbols local, and record RUNPATH (zig's linker does both anyway).
      target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--enable-new-dtags)
    else()
      # Symbol table kept, debug information (zig's C++ runtime brings some) removed.
      add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${JNI_PELORN_OBJCOPY} --strip-debug $<TARGET_FILE:${target}> VERBATIM)
    endif()

  elseif(WIN32 AND MSVC)
    # Visual C++ exports a stdcall function under its decorated name (_name@bytes) by itself.
    target_link_libraries(${target} PRIVATE pelorn)

  elseif(WIN32)
    set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "" IMPORT_SUFFIX ".lib")
    # dlltool names the import library's symbols after the path it is given (they stay in the DLL's
    # symbol table): a bare file name keeps the build folder out of the DLL.
    set(implib_dir ${CMAKE_CURRENT_BINARY_DIR}/pelorn-import)
    set(implib ${implib_dir}/libpelorn.a)
    file(MAKE_DIRECTORY ${implib_dir})
    add_custom_command(OUTPUT ${implib}
      COMMAND ${CMAKE_DLLTOOL} -d ${dir}/win32/pelorn.def -l libpelorn.a -D pelorn.dll
      WORKING_DIRECTORY ${implib_dir}
      DEPENDS ${dir}/win32/pelorn.def VERBATIM)
    add_custom_target(${target}_engine_import DEPENDS ${implib})
    add_dependencies(${target} ${target}_engine_import)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      target_sources(${target} PRIVATE ${dir}/win64/jni_pelorn.def)
    else()
      target_sources(${target} PRIVATE ${dir}/win32/jni_pelorn.def)
    endif()
    target_link_libraries(${target} PRIVATE ${implib})
    # No link time in the headers (the PE and export directory time stamps are 0): the same
    # sources give the same DLL.
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--enable-stdcall-fixup
      -Wl,--no-insert-timestamp)

  elseif(APPLE)
    set(stubs ${CMAKE_CURRENT_BINARY_DIR}/macos-stubs)
    set(stub_files ${stubs}/libpelorn.tbd ${stubs}/libjvm.tbd ${stubs}/libjawt.tbd)
    if(JNI_PELORN_MACOS_CROSS)
      list(PREPEND stub_files ${stubs}/libSystem.tbd ${stubs}/libc++.tbd)
    endif()
    add_custom_command(OUTPUT ${stub_files}
      COMMAND ${dir}/gen_macos_stubs.sh ${stubs} ${CMAKE_NM} $<TARGET_OBJECTS:${objects}>
      DEPENDS ${dir}/gen_macos_stubs.sh $<TARGET_OBJECTS:${objects}> COMMAND_EXPAND_LISTS VERBATIM)
    add_custom_target(${target}_stubs DEPENDS ${stub_files})
    add_dependencies(${target} ${target}_stubs)
    target_link_libraries(${target} PRIVATE ${stub_files})
    set_target_properties(${target} PROPERTIES
      INSTALL_NAME_DIR "@rpath"
      BUILD_WITH_INSTALL_NAME_DIR ON
      SKIP_BUILD_RPATH ON
      LINK_DEPENDS ${dir}/macos/exports.txt)
    target_link_options(${target} PRIVATE -Wl,-rpath,@loader_path
      -Wl,-exported_symbols_list,${dir}/macos/exports.txt -Wl,-dead_strip)
  endif()
endfunction()
