#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace matchtest {

// What is wrong with a payload of `event` as the client reads it, or empty when nothing is. The
// client's record mapping fails a whole message on any key beyond its record's names, so the keys
// of every entry are checked exactly, and in the order the client's tables give them.
std::string ShapeProblem(const std::string& event, const nlohmann::ordered_json& data);

}  // namespace matchtest
