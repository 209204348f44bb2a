#include "tasks/task_info_json.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

// The serializer below is nlohmann JSON's own, reached without json::dump so that the text goes
// straight into the caller's buffer; its interface is that of the 3.11 releases.
static_assert(NLOHMANN_JSON_VERSION_MAJOR == 3 && NLOHMANN_JSON_VERSION_MINOR == 11,
              "nlohmann JSON 3.11 expected");

namespace jni_pelorn::tasks {
namespace {

// Members are kept in the order they are added (a vector, not a tree): each object below adds them in
// ascending byte order of their names, which is the order the text must have.
using Json = nlohmann::ordered_json;

// Where the serializer writes: the caller's InfoText. Never runs past its end (the text cannot be
// longer than kMaxInfoText, but a longer one would be cut and reported, not overrun).
class TextOutput final : public nlohmann::detail::output_adapter_protocol<char> {
  public:
    explicit TextOutput(InfoText& text) noexcept
        : begin_(text.bytes), next_(text.bytes), end_(text.bytes + kMaxInfoText) {}

    void write_character(char c) override {
        if (next_ == end_) {
            overflow_ = true;
            return;
        }
        *next_++ = c;
    }

    void write_characters(const char* s, std::size_t n) override {
        const auto room = static_cast<std::size_t>(end_ - next_);
        if (n > room) {
            overflow_ = true;
            n = room;
        }
        std::memcpy(next_, s, n);
        next_ += n;
    }

    bool overflow() const noexcept { return overflow_; }
    std::size_t size() const noexcept { return static_cast<std::size_t>(next_ - begin_); }

  private:
    char* begin_;
    char* next_;
    char* end_;
    bool overflow_ = false;
};

bool all_ascii(const char* p, std::size_t n) noexcept {
    std::uint64_t bits = 0;
    std::size_t i = 0;
    for (; i + sizeof bits <= n; i += sizeof bits) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        bits |= word;
    }
    for (; i < n; ++i) bits |= static_cast<unsigned char>(p[i]);
    return (bits & 0x8080808080808080u) == 0;
}

// What dump(-1, ' ', false, error_handler_t::replace) writes, into out. The object is emptied
// afterwards: nlohmann JSON destroys an object by first moving its members onto a heap-allocated
// stack of its own, which an empty object does not need.
bool serialise_and_empty(Json& object, InfoText& out) {
    TextOutput output(out);
    // The serializer takes its output as a shared pointer; this one is only lent for the call: an
    // empty owner, so no control block is allocated.
    nlohmann::detail::serializer<Json> serializer(
        nlohmann::detail::output_adapter_t<char>(std::shared_ptr<void>(), &output), ' ',
        Json::error_handler_t::replace);
    serializer.dump(object, false, false, 0);
    object.get_ref<Json::object_t&>().clear();
    if (output.overflow()) return false;
    out.size = output.size();
    out.bytes[out.size] = '\0';
    out.ascii = all_ascii(out.bytes, out.size);
    return true;
}

}  // namespace

bool text_info_json(const char* key, const char* value, std::size_t length, InfoText& out) noexcept {
    try {
        Json object(Json::value_t::object);
        object.get_ref<Json::object_t&>().emplace_back(key, std::string(value, length));
        return serialise_and_empty(object, out);
    } catch (...) {
        return false;
    }
}

bool traffic_info_json(const trov_dl_traffic_info& traffic, InfoText& out) noexcept {
    try {
        Json object(Json::value_t::object);
        auto& members = object.get_ref<Json::object_t&>();
        members.reserve(4);
        members.emplace_back("dcdn_size", traffic.dcdn_size);
        members.emplace_back("origin_size", traffic.origin_size);
        members.emplace_back("p2p_size", traffic.p2p_size);
        members.emplace_back("p2s_size", traffic.p2s_size);
        return serialise_and_empty(object, out);
    } catch (...) {
        return false;
    }
}

}  // namespace jni_pelorn::tasks
