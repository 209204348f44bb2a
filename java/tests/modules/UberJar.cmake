# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# One jar of the entries of several, as a build that merges an application's dependencies into one jar
# writes it: the jars unpacked into one folder in their order, an entry of a later jar replacing the
# same entry of an earlier one (so the manifest and the root module-info.class are the last jar's), and
# packed again.
#
# Run as a script: cmake -DOUT=JAR -DWORK=FOLDER -DJARS=JAR|JAR|... -P UberJar.cmake

string(REPLACE "|" ";" _jars "${JARS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(_jar IN LISTS _jars)
  file(ARCHIVE_EXTRACT INPUT ${_jar} DESTINATION ${WORK})
endforeach()
file(GLOB _top RELATIVE ${WORK} ${WORK}/*)
file(REMOVE ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT} --format=zip ${_top}
  WORKING_DIRECTORY ${WORK} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${WORK})
