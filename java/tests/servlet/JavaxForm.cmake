# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Writes the javax.servlet form of a servlet written for the Jakarta Servlet API, for containers of the
# Java EE names (Jetty 9): its jakarta.servlet imports become javax.servlet ones, nothing else changes.
# Fails when the source imports nothing of jakarta.servlet, so that the two forms cannot drift apart.
#
# Run as a script: cmake -DIN=Servlet.java -DOUT=Servlet.java -P JavaxForm.cmake

file(READ ${IN} _source)
string(REPLACE "import jakarta.servlet." "import javax.servlet." _javax "${_source}")
if(_javax STREQUAL _source)
  message(FATAL_ERROR "${IN} imports nothing of jakarta.servlet: JavaxForm.cmake does not apply to it")
endif()
file(WRITE ${OUT} "${_javax}")
