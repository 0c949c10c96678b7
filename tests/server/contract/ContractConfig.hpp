#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

namespace server::contract {

// The house rules a contract scenario runs under, in the scenario's own terms (what lib.js
// reads): short clocks so that a whole match takes seconds. `Rules` gives the defaults of the
// suite with `overrides` merged in.
nlohmann::json Rules(const nlohmann::json& overrides = nlohmann::json::object());

// The server's config file for those rules, written to `path`; "serverConfig" in the rules holds
// further keys of the file, merged in as they are.
void WriteServerConfig(const std::filesystem::path& path, const nlohmann::json& rules);

}  // namespace server::contract
