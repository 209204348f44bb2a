# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Writes the instance form of TrovDownloadAPI from the static one: the same class with its natives
# declared as instance methods, a public constructor and a class comment that says so. Fails, writing
# nothing, when the static source no longer has the shape this script edits (each edit must apply
# exactly as often as expected).
#
# usage: cmake -DIN=static/TrovDownloadAPI.java -DOUT=instance/TrovDownloadAPI.java -DNATIVES=17
#              -P InstanceForm.cmake

foreach(_arg IN ITEMS IN OUT NATIVES)
  if(NOT DEFINED ${_arg})
    message(FATAL_ERROR "InstanceForm.cmake: -D${_arg}= is missing")
  endif()
endforeach()

# file(READ) drops carriage returns: a checkout with CRLF line ends gives the same LF text.
file(READ "${IN}" _text)
set(_nl "\n")

# _count(VAR TEXT NEEDLE): in VAR, how often NEEDLE occurs in TEXT.
function(_count var text needle)
  string(LENGTH "${text}" _before)
  string(REPLACE "${needle}" "" _rest "${text}")
  string(LENGTH "${_rest}" _after)
  string(LENGTH "${needle}" _len)
  math(EXPR _n "(${_before} - ${_after}) / ${_len}")
  set(${var} ${_n} PARENT_SCOPE)
endfunction()

# _edit(FROM TO TIMES): replaces FROM by TO in _text, failing unless FROM occurs exactly TIMES times.
macro(_edit from to times)
  _count(_found "${_text}" "${from}")
  if(NOT _found EQUAL ${times})
    message(FATAL_ERROR "InstanceForm.cmake: ${IN}: expected ${times} of '${from}', found ${_found}; "
                        "update the edits in this script to the static source")
  endif()
  string(REPLACE "${from}" "${to}" _text "${_text}")
endmacro()

_edit(" * Java access to the download engine {@code pelorn}, through the native library {@code jni_pelorn}."
      " * Java access to the download engine {@code pelorn}, through the native library {@code jni_pelorn}, with${_nl} * the seventeen methods declared as instance methods. This is the second form of the class, built apart${_nl} * from the static one (a JVM can load only one class of this name): the native entry points never use${_nl} * their receiver, so the same library serves both forms."
      1)
_edit("    private TrovDownloadAPI() {}"
      "    /** Creates a handle; every handle reaches the same engine, which holds all state. */${_nl}    public TrovDownloadAPI() {}"
      1)
_edit("public static native " "public native " ${NATIVES})

# What must hold of the result: every native an instance method, and no other native left.
_count(_instance "${_text}" "public native int ")
_count(_native "${_text}" " native int ")
_count(_static "${_text}" "static native")
if(NOT _instance EQUAL ${NATIVES} OR NOT _native EQUAL ${NATIVES} OR NOT _static EQUAL 0)
  message(FATAL_ERROR "InstanceForm.cmake: ${OUT} would declare ${_instance} public native int methods of "
                      "${_native} native int methods (${_static} static natives); expected ${NATIVES}, all instance methods")
endif()

file(WRITE "${OUT}.tmp" "${_text}")
file(RENAME "${OUT}.tmp" "${OUT}")
