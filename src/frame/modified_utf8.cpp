// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#include "frame/modified_utf8.h"

#include <cstdint>
#include <cstring>

namespace jni_pelorn::frame {
namespace {

struct Decoded {
    std::size_t length;  // bytes consumed
    std::uint32_t code_point;
    bool valid;
};

// Decodes one character at in[0] (n > 0). An ill-formed sequence consumes its maximal subpart: the
// lead byte and the continuation bytes that were still acceptable, at least one byte.
Decoded decode(const unsigned char* in, std::size_t n) noexcept {
    const unsigned char lead = in[0];
    if (lead < 0x80) return {1, lead, true};

    std::size_t length;
    unsigned char low = 0x80;  // range of the second byte; later bytes are always 80..BF
    unsigned char high = 0xBF;
    std::uint32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return {1, 0, false};
    }

    for (std::size_t i = 1; i < length; ++i) {
        if (i >= n) return {i, 0, false};
        const unsigned char c = in[i];
        if (c < low || c > high) return {i, 0, false};
        cp = (cp << 6) | (c & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    return {length, cp, true};
}

char* put3(char* out, std::uint32_t unit) noexcept {
    out[0] = static_cast<char>(0xE0u | (unit >> 12));
    out[1] = static_cast<char>(0x80u | ((unit >> 6) & 0x3Fu));
    out[2] = static_cast<char>(0x80u | (unit & 0x3Fu));
    return out + 3;
}

// Whether all eight bytes of w are in 01..7F: a NUL borrows into its high bit when one is taken off
// each byte, a byte above 7F has it already.
constexpr bool plain_ascii(std::uint64_t w) noexcept {
    constexpr std::uint64_t kEachByte = 0x0101010101010101u;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    return ((w | (w - kEachByte)) & kHighBits) == 0;
}

}  // namespace

bool is_plain_modified_utf8(const char* in, std::size_t n) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    std::size_t i = 0;
    while (i < n) {
        if (n - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, sizeof word);
            if (plain_ascii(word)) {
                i += sizeof word;
                continue;
            }
        }
        if (p[i] != 0 && p[i] < 0x80) {
            ++i;
            continue;
        }
        const Decoded d = decode(p + i, n - i);
        if (!d.valid || d.code_point == 0 || d.length == 4) return false;
        i += d.length;
    }
    return true;
}

std::size_t to_modified_utf8(const char* in, std::size_t n, char* out, std::size_t cap) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    char* const begin = out;
    char* const end = out + cap - 1;  // room for the terminator
    std::size_t i = 0;
    while (i < n) {
        const Decoded d = decode(p + i, n - i);
        if (!d.valid) {
            if (end - out < 3) break;
            out = put3(out, 0xFFFD);
        } else if (d.code_point == 0) {
            if (end - out < 2) break;
            *out++ = static_cast<char>(0xC0);
            *out++ = static_cast<char>(0x80);
        } else if (d.length == 4) {
            if (end - out < 6) break;
            const std::uint32_t v = d.code_point - 0x10000u;
            out = put3(out, 0xD800u + (v >> 10));
            out = put3(out, 0xDC00u + (v & 0x3FFu));
        } else {
            if (static_cast<std::size_t>(end - out) < d.length) break;
            for (std::size_t k = 0; k < d.length; ++k) *out++ = static_cast<char>(p[i + k]);
        }
        i += d.length;
    }
    *out = '\0';
    return static_cast<std::size_t>(out - begin);
}

}  // namespace jni_pelorn::frame
