#include "tasks/task_info_json.h"

#include <nlohmann/json.hpp>

namespace jni_pelorn::tasks {
namespace {

bool serialise(const nlohmann::json& object, std::string& out) noexcept {
    try {
        out = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool text_info_json(const char* key, const char* value, std::size_t length, std::string& out) noexcept {
    try {
        nlohmann::json object = nlohmann::json::object();
        object[key] = std::string(value, length);
        return serialise(object, out);
    } catch (...) {
        return false;
    }
}

bool traffic_info_json(const trov_dl_traffic_info& traffic, std::string& out) noexcept {
    try {
        nlohmann::json object = {
            {"origin_size", traffic.origin_size},
            {"p2p_size", traffic.p2p_size},
            {"p2s_size", traffic.p2s_size},
            {"dcdn_size", traffic.dcdn_size},
        };
        return serialise(object, out);
    } catch (...) {
        return false;
    }
}

}  // namespace jni_pelorn::tasks
