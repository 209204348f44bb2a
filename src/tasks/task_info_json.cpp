#include "tasks/task_info_json.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace jni_pelorn::tasks {
namespace {

// How each byte goes into a JSON string: 0 as it stands, 'u' as \u00xx, else '\\' and this letter.
struct EscapeTable {
    char of[256];
};

constexpr EscapeTable make_escape_table() noexcept {
    EscapeTable t{};
    for (int c = 0; c < 0x20; ++c) t.of[c] = 'u';
    const auto set = [&t](char c, char escape) { t.of[static_cast<unsigned char>(c)] = escape; };
    set('\b', 'b');
    set('\t', 't');
    set('\n', 'n');
    set('\f', 'f');
    set('\r', 'r');
    set('"', '"');
    set('\\', '\\');
    return t;
}

constexpr EscapeTable kEscape = make_escape_table();

char* put(char* out, const char* text, std::size_t n) noexcept {
    std::memcpy(out, text, n);
    return out + n;
}

template <std::size_t N>
char* put(char* out, const char (&literal)[N]) noexcept {
    return put(out, literal, N - 1);
}

constexpr std::uint64_t kEachByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Whether one of the eight bytes of w is below 0x20, '"' or '\\' (exact as a yes or no; bytes above
// 0x7F never count).
constexpr bool needs_escape(std::uint64_t w) noexcept {
    const auto has_zero = [](std::uint64_t x) { return ((x - kEachByte) & ~x & kHighBits) != 0; };
    return ((w - 0x20 * kEachByte) & ~w & kHighBits) != 0 || has_zero(w ^ ('"' * kEachByte)) ||
           has_zero(w ^ ('\\' * kEachByte));
}

// The value's bytes as the inside of a JSON string. Runs that need no escape are copied whole; eight
// bytes at a time are checked for one that does.
char* put_escaped(char* out, const unsigned char* in, std::size_t n, bool& ascii) noexcept {
    static constexpr char kHex[] = "0123456789abcdef";
    std::uint64_t high_bits = 0;
    std::size_t run = 0;  // start of the run not yet copied
    const auto escape_byte = [&](std::size_t i) {
        const unsigned char c = in[i];
        high_bits |= c;
        const char escape = kEscape.of[c];
        if (escape == 0) return;
        out = put(out, reinterpret_cast<const char*>(in + run), i - run);
        run = i + 1;
        *out++ = '\\';
        if (escape == 'u') {
            out = put(out, "u00");
            *out++ = kHex[c >> 4];
            *out++ = kHex[c & 0xF];
        } else {
            *out++ = escape;
        }
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, sizeof word);
        high_bits |= word;
        if (needs_escape(word)) {
            for (std::size_t j = i; j < i + 8; ++j) escape_byte(j);
        }
    }
    for (; i < n; ++i) escape_byte(i);
    ascii = (high_bits & kHighBits) == 0;
    return put(out, reinterpret_cast<const char*>(in + run), n - run);
}

// An unsigned counter in decimal, as JSON writes it (20 digits at most, always room).
char* put_counter(char* out, std::uint64_t value) noexcept { return std::to_chars(out, out + 20, value).ptr; }

void finish(InfoText& text, char* end) noexcept {
    *end = '\0';
    text.size = static_cast<std::size_t>(end - text.bytes);
}

}  // namespace

void text_info_json(const char* key, std::size_t key_length, const char* value, std::size_t length,
                    InfoText& out) noexcept {
    char* p = put(out.bytes, "{\"");
    p = put(p, key, key_length);
    p = put(p, "\":\"");
    p = put_escaped(p, reinterpret_cast<const unsigned char*>(value), length, out.ascii);
    finish(out, put(p, "\"}"));
}

void traffic_info_json(const trov_dl_traffic_info& traffic, InfoText& out) noexcept {
    char* p = put(out.bytes, "{\"dcdn_size\":");
    p = put_counter(p, traffic.dcdn_size);
    p = put(p, ",\"origin_size\":");
    p = put_counter(p, traffic.origin_size);
    p = put(p, ",\"p2p_size\":");
    p = put_counter(p, traffic.p2p_size);
    p = put(p, ",\"p2s_size\":");
    p = put_counter(p, traffic.p2s_size);
    finish(out, put(p, "}"));
    out.ascii = true;
}

}  // namespace jni_pelorn::tasks
