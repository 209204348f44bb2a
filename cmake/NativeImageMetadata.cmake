# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# The native-image metadata of the API jar: its file in the source tree and its entry in the jar, where
# native-image reads it from a class path entry (META-INF/native-image/<groupId>/<artifactId>/, the
# Maven coordinates the release publishes the API under). The API jar packs it (java/CMakeLists.txt);
# the native tests compare its JNI fields with the library's lookups (tests/CMakeLists.txt).
set(JNI_PELORN_NATIVE_IMAGE_RESOURCES ${PROJECT_SOURCE_DIR}/java/api/src/main/resources)
set(JNI_PELORN_NATIVE_IMAGE_ENTRY META-INF/native-image/com.morvex.open/jni_pelorn-api/reachability-metadata.json)
set(JNI_PELORN_NATIVE_IMAGE_METADATA ${JNI_PELORN_NATIVE_IMAGE_RESOURCES}/${JNI_PELORN_NATIVE_IMAGE_ENTRY})
