# Compiler and linker flags shared by every target of ours: warnings as errors, hidden symbols,
# and the hardening that every Linux build carries.
set(JNI_PELORN_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror)

add_library(jni_pelorn_flags INTERFACE)
target_compile_options(jni_pelorn_flags INTERFACE
  ${JNI_PELORN_WARNINGS}
  $<$<COMPILE_LANGUAGE:CXX>:-fvisibility-inlines-hidden>
  -fvisibility=hidden)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_compile_options(jni_pelorn_flags INTERFACE -fstack-protector-strong
    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  target_link_options(jni_pelorn_flags INTERFACE
    -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
endif()

if(JNI_PELORN_PORTABLE_LINUX)
  # zig's driver takes linker options as -Wl,a,b only.
  foreach(lang C CXX)
    set(CMAKE_${lang}_LINKER_WRAPPER_FLAG "-Wl,")
    set(CMAKE_${lang}_LINKER_WRAPPER_FLAG_SEP ",")
  endforeach()
endif()
