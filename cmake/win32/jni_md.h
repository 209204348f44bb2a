// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
/* Machine-dependent JNI types for 32-bit Windows builds with MinGW, where no JDK for that platform is
 * installed. JNI entry points use stdcall there. JNIEXPORT is empty: the module definition file
 * exports the stdcall-decorated names, and dllexport as well would export each one twice. */
#ifndef JNI_PELORN_WIN32_JNI_MD_H
#define JNI_PELORN_WIN32_JNI_MD_H

#define JNIEXPORT
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef long jint;
typedef long long jlong;
typedef signed char jbyte;

#endif
