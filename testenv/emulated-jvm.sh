# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Sourced by the wrappers of the JVMs that run in an emulated CPU (testenv/aarch64/java-arm64 under
# qemu-user, testenv/i686/java-i386 in the test machine): the options they add before the caller's.
#
# The JIT stops at C1. Under emulation C2's compilations cost more than the code they speed up: the
# JUnit suites of the aarch64 build took a third less processor time (jvm_static 81 s instead of
# 121 s, jvm_instance 15 s instead of 23 s). Native methods are called through the same native
# wrappers from interpreted, C1- and C2-compiled code, so the JNI calls under test are the same. Where
# the kernel starts 32-bit programs, the i386 JVM runs directly with all its tiers.
EMULATED_JVM_OPTIONS="-XX:TieredStopAtLevel=1"
