# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Lays out OUT/lib as a user of the surrogate does: FILES (the library, the test library) and, in the
# folder FOLDER beside them, SURROGATE (the surrogate's library and its host), permissions kept; OUT is
# emptied first, the loader's cache in it too.
#
# usage: cmake -DOUT=DIR -DFOLDER=NAME -DFILES=A|B -DSURROGATE=LIBRARY|HOST -P Stage.cmake
foreach(_var OUT FOLDER FILES SURROGATE)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "Stage.cmake: -D${_var}= is missing")
  endif()
endforeach()
string(REPLACE "|" ";" FILES "${FILES}")
string(REPLACE "|" ";" SURROGATE "${SURROGATE}")
file(REMOVE_RECURSE ${OUT})
file(COPY ${FILES} DESTINATION ${OUT}/lib)
file(COPY ${SURROGATE} DESTINATION ${OUT}/lib/${FOLDER})
