// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#include "oracle.h"

#include <cstdio>
#include <cstdlib>

#include "pelorn_fake/test_face.h"

namespace fuzz_oracle {
namespace {

// One row of the table of well-formed UTF-8 byte sequences: lead bytes first..last, the sequence's
// length, and the range of its second byte (later bytes are always 80..BF).
struct Row {
    unsigned char first, last;
    int length;
    unsigned char second_low, second_high;
};

constexpr Row kRows[] = {
    {0x00, 0x7F, 1, 0, 0},       {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

const Row* RowOf(unsigned char lead) {
    for (const Row& row : kRows) {
        if (lead >= row.first && lead <= row.last) return &row;
    }
    return nullptr;
}

std::string Hex(std::string_view bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
        out += ' ';
    }
    return out;
}

void PutUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one well-formed sequence at bytes[i], or returns the length of the maximal ill-formed
// subpart there (at least 1) with *valid false.
std::size_t Step(std::string_view bytes, std::size_t i, char32_t* cp, bool* valid) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const Row* row = RowOf(at(i));
    *valid = false;
    if (row == nullptr) return 1;
    if (row->length == 1) {
        *cp = at(i);
        *valid = true;
        return 1;
    }
    char32_t value = at(i) & (0xFFu >> (row->length + 1));
    for (int k = 1; k < row->length; ++k) {
        const std::size_t j = i + static_cast<std::size_t>(k);
        if (j >= bytes.size()) return static_cast<std::size_t>(k);
        const unsigned char low = k == 1 ? row->second_low : 0x80;
        const unsigned char high = k == 1 ? row->second_high : 0xBF;
        if (at(j) < low || at(j) > high) return static_cast<std::size_t>(k);
        value = (value << 6) | (at(j) & 0x3Fu);
    }
    *cp = value;
    *valid = true;
    return static_cast<std::size_t>(row->length);
}

}  // namespace

std::u32string DecodeUtf8(std::string_view bytes) {
    std::u32string out;
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        bool valid = false;
        i += Step(bytes, i, &cp, &valid);
        out += valid ? cp : U'\uFFFD';
    }
    return out;
}

bool IsUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        bool valid = false;
        i += Step(bytes, i, &cp, &valid);
        if (!valid) return false;
    }
    return true;
}

std::string EncodeUtf8(const std::u32string& code_points) {
    std::string out;
    for (const char32_t cp : code_points) PutUtf8(out, cp);
    return out;
}

std::string EncodeModifiedUtf8(const std::u32string& code_points) {
    std::string out;
    for (const char32_t cp : code_points) {
        if (cp == 0) {
            out += "\xC0\x80";
        } else if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            PutUtf8(out, 0xD800 + (v >> 10));
            PutUtf8(out, 0xDC00 + (v & 0x3FF));
        } else {
            PutUtf8(out, cp);
        }
    }
    return out;
}

bool DecodeModifiedUtf8(std::string_view bytes, std::u32string* code_points, std::string* why) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const auto cont = [&](std::size_t k) { return k < bytes.size() && (at(k) & 0xC0) == 0x80; };
    // One two- or three-byte unit at i, or -1 (two-byte C0 80 included; no other short forms).
    const auto unit = [&](std::size_t i, std::size_t* length) -> long {
        const unsigned char b = at(i);
        if (b >= 0x01 && b <= 0x7F) {
            *length = 1;
            return b;
        }
        if ((b & 0xE0) == 0xC0 && cont(i + 1)) {
            *length = 2;
            const long v = ((b & 0x1F) << 6) | (at(i + 1) & 0x3F);
            return v >= 0x80 || v == 0 ? v : -1;
        }
        if ((b & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            *length = 3;
            const long v = ((b & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F);
            return v >= 0x800 ? v : -1;
        }
        return -1;
    };
    code_points->clear();
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = 0;
        const long v = unit(i, &n);
        if (v < 0) {
            *why = "not a modified UTF-8 unit at byte " + std::to_string(i);
            return false;
        }
        if (n == 2 && v != 0 && at(i) == 0xC0) {
            *why = "overlong form at byte " + std::to_string(i);
            return false;
        }
        if (v >= 0xDC00 && v <= 0xDFFF) {
            *why = "low surrogate without its high one at byte " + std::to_string(i);
            return false;
        }
        if (v >= 0xD800 && v <= 0xDBFF) {
            std::size_t m = 0;
            const long low = i + n < bytes.size() ? unit(i + n, &m) : -1;
            if (low < 0xDC00 || low > 0xDFFF) {
                *why = "high surrogate without its low one at byte " + std::to_string(i);
                return false;
            }
            code_points->push_back(static_cast<char32_t>(0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00)));
            i += n + m;
            continue;
        }
        code_points->push_back(static_cast<char32_t>(v));
        i += n;
    }
    return true;
}

ScriptedEngine::ScriptedEngine() { trov_fake_begin(); }
ScriptedEngine::~ScriptedEngine() { trov_fake_end(); }

void Fail(const std::string& what, std::string_view bytes) {
    std::fprintf(stderr, "\n*** FINDING: %s\n", what.c_str());
    if (!bytes.empty())
        std::fprintf(stderr, "*** bytes (%zu): %s\n", bytes.size(), Hex(bytes.substr(0, 256)).c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz_oracle
