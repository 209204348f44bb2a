// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// What the fuzz targets hold the bridge's output against, written apart from the bridge's own
// conversion code: UTF-8 decoding with U+FFFD for each maximal ill-formed subpart (the Unicode
// Standard's recommended practice, Table 3-7 of well-formed byte sequences), the JVM's modified UTF-8
// in both directions, and a way to stop the run with a readable finding.
#ifndef JNI_PELORN_TESTS_FUZZ_ORACLE_H
#define JNI_PELORN_TESTS_FUZZ_ORACLE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_oracle {

// The code points of bytes read as UTF-8; each maximal ill-formed subpart gives one U+FFFD.
std::u32string DecodeUtf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8 (NUL bytes allowed).
bool IsUtf8(std::string_view bytes);

// UTF-8 bytes of code points (every one a scalar value).
std::string EncodeUtf8(const std::u32string& code_points);

// The JVM's modified UTF-8 of code points: U+0000 as C0 80, beyond the BMP as a surrogate pair of
// two three-byte forms, everything else as in UTF-8.
std::string EncodeModifiedUtf8(const std::u32string& code_points);

// Strict reading of what NewStringUTF may be handed: no NUL byte, no four-byte form, shortest forms
// only (C0 80 aside), every surrogate in a high-low pair. Returns false with the reason in *why.
bool DecodeModifiedUtf8(std::string_view bytes, std::u32string* code_points, std::string* why);

// Stops the run: prints the finding, the bytes concerned in hexadecimal, and aborts, so libFuzzer
// keeps the input that led here.
[[noreturn]] void Fail(const std::string& what, std::string_view bytes = {});

// Fail() unless cond holds; the message is built only then.
#define FUZZ_CHECK(cond, ...)                          \
    do {                                               \
        if (!(cond)) ::fuzz_oracle::Fail(__VA_ARGS__); \
    } while (0)

// Fill lengths that an input picks by a code byte: codes F0..FF select one of these, lengths at the
// edges of the bridge's buffers (128, 4096) and of what the stand-in engine keeps (8192); any lower
// code, no fill. A fill and a short input so reach every buffer size, while most inputs stay short,
// and fast to run.
inline constexpr std::size_t kFillLengths[16] = {1,    64,   126,  127,  128,  129,  4000, 4093,
                                                 4094, 4095, 4096, 4097, 4100, 8190, 8192, 8193};
inline std::size_t FillLength(std::uint8_t code) { return code >= 0xF0 ? kFillLengths[code - 0xF0] : 0; }

// Scripted mode of the stand-in engine for one input, left at the end of it, so that the script's
// memory is freed within the input that made it (libFuzzer counts each input's allocations and frees
// to tell a leak).
class ScriptedEngine {
  public:
    ScriptedEngine();
    ~ScriptedEngine();
    ScriptedEngine(const ScriptedEngine&) = delete;
    ScriptedEngine& operator=(const ScriptedEngine&) = delete;
};

// Reads little-endian integers and byte runs from the front of a fuzz input; past its end, zeros.
class InputReader {
  public:
    InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        return v;
    }
    std::uint64_t U64() {
        const std::uint64_t low = U32();
        return low | (static_cast<std::uint64_t>(U32()) << 32);
    }
    std::string Bytes(std::size_t n) {
        const std::size_t take = n < size_ - pos_ ? n : size_ - pos_;
        std::string out(reinterpret_cast<const char*>(data_ + pos_), take);
        pos_ += take;
        return out;
    }
    std::string Rest() { return Bytes(size_ - pos_); }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace fuzz_oracle

#endif
