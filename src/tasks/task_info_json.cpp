// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#include "tasks/task_info_json.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

namespace jni_pelorn::tasks {
namespace {

using Json = nlohmann::json;  // objects keep their members sorted by name

// Leaves the object empty whatever way the scope is left. nlohmann JSON destroys a non-empty object
// by first moving its members onto a stack it allocates, inside a destructor that must not throw;
// an empty object needs no such stack, so destroying it cannot fail.
class EmptiedAtExit {
  public:
    explicit EmptiedAtExit(Json& object) noexcept : members_(object.get_ref<Json::object_t&>()) {}
    ~EmptiedAtExit() { members_.clear(); }
    EmptiedAtExit(const EmptiedAtExit&) = delete;
    EmptiedAtExit& operator=(const EmptiedAtExit&) = delete;

  private:
    Json::object_t& members_;
};

// Builds an object with add(object) and serialises it into out. Whatever the allocator or the library
// throws ends here: the object's members are already gone by then, and out is left as it was.
template <typename Add>
bool serialise(Add&& add, std::string& out) noexcept {
    try {
        Json object = Json::object();  // never a null value that a failed insertion leaves half-made
        const EmptiedAtExit emptied(object);
        std::forward<Add>(add)(object);
        out = object.dump(-1, ' ', false, Json::error_handler_t::replace);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool text_info_json(const char* key, const char* value, std::size_t length, std::string& out) noexcept {
    return serialise([&](Json& object) { object[key] = std::string(value, length); }, out);
}

bool traffic_info_json(const trov_dl_traffic_info& traffic, std::string& out) noexcept {
    return serialise(
        [&](Json& object) {
            object["origin_size"] = traffic.origin_size;
            object["p2p_size"] = traffic.p2p_size;
            object["p2s_size"] = traffic.p2s_size;
            object["dcdn_size"] = traffic.dcdn_size;
        },
        out);
}

}  // namespace jni_pelorn::tasks
