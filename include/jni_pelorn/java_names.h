// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// Names and JNI signatures of the Java fields the bridge reads and writes. The classes themselves are
// the caller's: fields are looked up on each object's runtime class, every call.
#ifndef JNI_PELORN_JAVA_NAMES_H
#define JNI_PELORN_JAVA_NAMES_H

namespace jni_pelorn::names {

// Holders: StringHolder ("Ljava/lang/String;"), IntHolder ("I"), LongHolder ("J").
inline constexpr const char kHolderValue[] = "value";

// InitParam
inline constexpr const char kAppId[] = "appId";
inline constexpr const char kAppVersion[] = "appVersion";
inline constexpr const char kCfgPath[] = "cfgPath";
inline constexpr const char kSaveTasks[] = "saveTasks";

// P2spTaskParam
inline constexpr const char kSavePath[] = "savePath";
inline constexpr const char kSaveName[] = "saveName";
inline constexpr const char kUrl[] = "url";

// TaskState
inline constexpr const char kSpeed[] = "speed";
inline constexpr const char kStateCode[] = "stateCode";
inline constexpr const char kTotalSize[] = "totalSize";
inline constexpr const char kDownloadedSize[] = "downloadedSize";
inline constexpr const char kTaskErrCode[] = "taskErrCode";
inline constexpr const char kTaskTokenErr[] = "taskTokenErr";

}  // namespace jni_pelorn::names

#endif
