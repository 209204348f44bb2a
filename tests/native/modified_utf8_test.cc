// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The conversion of engine UTF-8 into the JVM's modified UTF-8 (a pure function: no JNI).
#include "frame/modified_utf8.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace jni_pelorn::frame {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

struct Conversion {
    const char* name;
    std::string in;
    std::string out;
    bool plain;  // already modified UTF-8: is_plain_modified_utf8 says so
};

void PrintTo(const Conversion& c, std::ostream* os) { *os << c.name; }

const Conversion kConversions[] = {
    {"Empty", "", "", true},
    {"Ascii", "hello /path?x=1", "hello /path?x=1", true},
    {"TwoByte", "\xC3\xA9\xC2\x80\xDF\xBF", "\xC3\xA9\xC2\x80\xDF\xBF", true},
    {"ThreeByte", "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF", "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF", true},
    {"NulAsC080", std::string("a\0b", 3),
     "a\xC0\x80"
     "b",
     false},
    {"FourByteAsSurrogatePair", "\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80", false},
    {"FirstCharacterBeyondTheBmp", "\xF0\x90\x80\x80", "\xED\xA0\x80\xED\xB0\x80", false},
    {"LastCharacter", "\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF", false},
    {"InvalidLeadByte",
     "a\x80"
     "b",
     "a" + kFffd + "b", false},
    {"TruncatedSequenceAtTheEnd", "a\xE2\x82", "a" + kFffd, false},
    {"TruncatedFourByteAtTheEnd", "\xF0\x9F\x98", kFffd, false},
    {"TruncatedInTheMiddle",
     "\xE2\x82"
     "x",
     kFffd + "x", false},
    {"OverlongC0AF", "\xC0\xAF", kFffd + kFffd, false},
    {"OverlongThreeByte", "\xE0\x80\xAF", kFffd + kFffd + kFffd, false},
    {"EncodedSurrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd, false},
    {"AboveU10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd, false},
    {"BytesF5ToFF", "\xF5\xF8\xFB\xFE\xFF", kFffd + kFffd + kFffd + kFffd + kFffd, false},
};

class ModifiedUtf8Test : public ::testing::TestWithParam<Conversion> {};

TEST_P(ModifiedUtf8Test, Converts) {
    const Conversion& c = GetParam();
    std::vector<char> out(modified_utf8_capacity(c.in.size()), '?');

    const std::size_t n = to_modified_utf8(c.in.data(), c.in.size(), out.data(), out.size());

    EXPECT_EQ(std::string(out.data(), n), c.out);
    EXPECT_EQ(out[n], '\0');
    EXPECT_EQ(is_plain_modified_utf8(c.in.data(), c.in.size()), c.plain);
}

INSTANTIATE_TEST_SUITE_P(Table, ModifiedUtf8Test, ::testing::ValuesIn(kConversions),
                         [](const ::testing::TestParamInfo<Conversion>& p) { return p.param.name; });

// Long ASCII runs are checked eight bytes at a time: a byte that is not plain ASCII is found at any
// place within or after a run.
TEST(ModifiedUtf8, OneOddCharacterAnywhereInLongAsciiText) {
    const std::pair<std::string, bool> kOdd[] = {
        {std::string(1, '\0'), false},
        {"\x80", false},
        {"\xFF", false},
        {"\xC3\xA9", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", false},
    };
    for (const auto& [odd, plain] : kOdd) {
        for (std::size_t at = 0; at <= 24; ++at) {
            std::string text(24, 'a');
            text.insert(at, odd);
            EXPECT_EQ(is_plain_modified_utf8(text.data(), text.size()), plain)
                << ::testing::PrintToString(odd) << " at " << at;
        }
    }
}

TEST(ModifiedUtf8, WorstCaseFitsTheCapacity) {
    const std::string in(100, '\xFF');
    std::vector<char> out(modified_utf8_capacity(in.size()));
    EXPECT_EQ(to_modified_utf8(in.data(), in.size(), out.data(), out.size()), 300u);
}

TEST(ModifiedUtf8, ShortOutputEndsAfterTheLastWholeCharacter) {
    const std::string in =
        "ab\xF0\x9F\x98\x80"
        "c";  // a, b, a pair of six bytes, c
    for (const auto& [cap, expected] :
         std::vector<std::pair<std::size_t, std::string>>{{1, ""},
                                                          {3, "ab"},
                                                          {8, "ab"},
                                                          {9, "ab\xED\xA0\xBD\xED\xB8\x80"},
                                                          {10,
                                                           "ab\xED\xA0\xBD\xED\xB8\x80"
                                                           "c"}}) {
        std::vector<char> out(cap + 4, '?');
        const std::size_t n = to_modified_utf8(in.data(), in.size(), out.data(), cap);
        EXPECT_EQ(std::string(out.data(), n), expected) << "cap " << cap;
        EXPECT_EQ(out[n], '\0') << "cap " << cap;
        EXPECT_EQ(out[cap], '?') << "nothing written past cap " << cap;
    }
}

}  // namespace
}  // namespace jni_pelorn::frame
