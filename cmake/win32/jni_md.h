// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
/* Machine-dependent JNI types for Windows builds with MinGW, where no JDK for that platform is
 * installed. JNI entry points use stdcall on 32-bit x86; x64 has a single calling convention. JNIEXPORT is empty: the module definition file
 * exports the stdcall-decorated names, and dllexport as well would export each one twice. */
#ifndef JNI_PELORN_WIN32_JNI_MD_H
#define JNI_PELORN_WIN32_JNI_MD_H

#define JNIEXPORT
#define JNIIMPORT __declspec(dllimport)
#if defined(_WIN64)
#define JNICALL
#else
#define JNICALL __stdcall
#endif

typedef long jint;
typedef long long jlong;
typedef signed char jbyte;

#endif
