// The getTaskInfo texts against the reference: nlohmann JSON's compact dump with the `replace`
// handler, brought into modified UTF-8 the way the entry point brings ours. Byte for byte, over every
// single byte, the escapes, the ill-formed sequences a decoder gets wrong and random values.
#include "tasks/task_info_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "frame/modified_utf8.h"

namespace jni_pelorn::testing {
namespace {

using tasks::InfoText;
using tasks::kMaxInfoText;
using tasks::kMaxInfoValue;

std::string Modified(const std::string& utf8) {
    std::string out(frame::modified_utf8_capacity(utf8.size()), '\0');
    out.resize(frame::to_modified_utf8(utf8.data(), utf8.size(), out.data(), out.size()));
    return out;
}

std::string Reference(const char* key, const std::string& value) {
    nlohmann::ordered_json object;
    object[key] = value;
    return Modified(object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string Ours(const char* key, const std::string& value) {
    auto text = std::make_unique<InfoText>();
    tasks::text_info_json(key, std::char_traits<char>::length(key), value.data(), value.size(), *text);
    EXPECT_LE(text->size, kMaxInfoText);
    EXPECT_EQ(text->bytes[text->size], '\0');
    const std::string bytes(text->bytes, text->size);
    EXPECT_EQ(text->ascii, std::all_of(bytes.begin(), bytes.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    return Modified(bytes);
}

void ExpectSameAsReference(const std::string& value, const char* key = "url") {
    EXPECT_EQ(Ours(key, value), Reference(key, value)) << "value " << ::testing::PrintToString(value);
}

TEST(TaskInfoJsonTest, EverySingleByteAndPairAsTheReferenceWritesIt) {
    for (int a = 0; a < 256; ++a) {
        ExpectSameAsReference(std::string(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b) {
            const std::string pair{static_cast<char>(a), static_cast<char>(b)};
            ASSERT_EQ(Ours("save_name", pair), Reference("save_name", pair))
                << ::testing::PrintToString(pair);
        }
    }
}

TEST(TaskInfoJsonTest, IllFormedSequencesAsTheReferenceReplacesThem) {
    for (const std::string value : {
             "\xC0\x80",                  // overlong NUL
             "\xE0\x80\x80",              // overlong three-byte form
             "\xED\xA0\x80",              // a surrogate
             "\xED\xA0\xBD\xED\xB8\x80",  // a surrogate pair in CESU form
             "\xF4\x90\x80\x80",          // above U+10FFFF
             "\xF0\x9F\x98",              // cut four-byte character at the end
             "\xF0\x9F\x98"
             "a",                     // cut, then ASCII
             "\xE2\x82\xE2\x82\xAC",  // cut, then a whole character
             "\x80\xBF\x80",          // lone continuation bytes
             "\xF8\x88\x80\x80\x80",  // five-byte form
             "a\xC3",                 // lead byte at the end
             "\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
         }) {
        ExpectSameAsReference(value);
    }
}

TEST(TaskInfoJsonTest, LongestValuesFitTheBuffer) {
    for (const char fill : {'\x01', '"', '\xFF', 'a'}) {
        ExpectSameAsReference(std::string(kMaxInfoValue, fill), "save_path");
    }
    std::string four_byte;
    while (four_byte.size() + 4 <= kMaxInfoValue) four_byte += "\xF0\x9F\x98\x80";
    ExpectSameAsReference(four_byte, "save_path");
}

TEST(TaskInfoJsonTest, RandomValuesAsTheReferenceWritesThem) {
    std::mt19937 random(20261216);
    // Bytes drawn mostly from the interesting ones, so that escapes and sequences meet.
    const std::string alphabet =
        std::string(
            "\x00\x01\x08\x09\x0A\x0C\x0D\x1F\x20\x22\x2F\x5C\x7F\x80\x9F\xA0\xBF\xC0\xC2\xDF\xE0"
            "\xED\xEF\xF0\xF4\xF5\xFF",
            27) +
        "aZ";
    for (int round = 0; round < 20000; ++round) {
        std::string value(random() % 24, '\0');
        for (char& c : value) c = alphabet[random() % alphabet.size()];
        ExpectSameAsReference(value);
        if (HasFailure()) break;
    }
}

TEST(TaskInfoJsonTest, TrafficCountersAsTheReferenceWritesThem) {
    for (const trov_dl_traffic_info& t : std::vector<trov_dl_traffic_info>{
             {0, 0, 0, 0},
             {UINT64_MAX, 1, 10, 9999999999999999999u},
             {123456789, 23456789, 3456789, 456789},
         }) {
        InfoText text;
        tasks::traffic_info_json(t, text);
        nlohmann::ordered_json object;
        object["dcdn_size"] = t.dcdn_size;
        object["origin_size"] = t.origin_size;
        object["p2p_size"] = t.p2p_size;
        object["p2s_size"] = t.p2s_size;
        EXPECT_EQ(std::string(text.bytes, text.size), object.dump());
        EXPECT_TRUE(text.ascii);
    }
}

}  // namespace
}  // namespace jni_pelorn::testing
