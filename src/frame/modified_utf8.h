// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// UTF-8 from the engine into the JVM's modified UTF-8, which NewStringUTF reads: a character beyond
// the Basic Multilingual Plane becomes a surrogate pair (two three-byte sequences), U+0000 the two
// bytes C0 80, and a byte sequence that is not valid UTF-8 becomes U+FFFD (EF BF BD), once per
// maximal ill-formed subpart. Everything else is copied unchanged. No JNI, no heap.
#ifndef JNI_PELORN_FRAME_MODIFIED_UTF8_H
#define JNI_PELORN_FRAME_MODIFIED_UTF8_H

#include <cstddef>

namespace jni_pelorn::frame {

// Output bytes per input byte, at worst (a lone invalid byte becomes EF BF BD).
inline constexpr std::size_t kModifiedUtf8Growth = 3;

// Capacity that always holds the conversion of n input bytes, terminator included.
constexpr std::size_t modified_utf8_capacity(std::size_t n) noexcept { return kModifiedUtf8Growth * n + 1; }

// True when the n bytes are valid UTF-8 with no NUL and no character beyond the BMP, so their
// modified UTF-8 form is the same bytes.
bool is_plain_modified_utf8(const char* in, std::size_t n) noexcept;

// Converts n bytes of UTF-8 and writes them NUL-terminated into out, which holds cap bytes (cap > 0).
// Returns the number of bytes written before the terminator. If cap is short, the output ends
// after the last whole character that fits.
std::size_t to_modified_utf8(const char* in, std::size_t n, char* out, std::size_t cap) noexcept;

}  // namespace jni_pelorn::frame

#endif
