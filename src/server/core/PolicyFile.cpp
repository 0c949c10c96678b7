/*
 * SavePolicy writes the running version policy, the config file's own version policy and the
 * maintenance window as one JSON object. RestorePolicy reads it back at two levels of tolerance: a
 * text that is no object is dropped whole, while a bad value inside ends the restore at that
 * point. Both take the wall-clock time, which the window is recorded and applied against.
 */
#include "server/core/PolicyFile.hpp"

#include <fstream>
#include <sstream>

#include "server/core/VersionText.hpp"

namespace server {
namespace {

using Json = nlohmann::ordered_json;

Json VersionJson(const VersionSettings& v) {
  return {{"latest", v.latest}, {"minimum", v.minimum}, {"downloadUrl", v.downloadUrl}};
}

}  // namespace

void SavePolicy(const std::filesystem::path& file, const GameServer& game, const VersionSettings& configured,
                std::chrono::system_clock::time_point now) {
  Json policy{{"version", VersionJson(game.Version())}, {"configVersion", VersionJson(configured)}};
  const Json window = game.MaintenanceWindow().Record(now);
  if (!window.empty()) policy["maintenance"] = window;
  const std::filesystem::path temporary = file.string() + ".new";
  {
    // The stream has to be closed before the rename, as its destructor writes out the last
    // buffered text.
    std::ofstream out(temporary, std::ios::trunc);
    out << policy.dump(2) << "\n";
    if (!out) return;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, file, ec);
}

void RestorePolicy(const std::filesystem::path& file, GameServer& game, const VersionSettings& configured,
                   std::chrono::system_clock::time_point now, const ServerLog& log) {
  std::ifstream in(file);
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions off, broken text gives a discarded value, which the object test below catches
  // too.
  const Json policy = Json::parse(text.str(), nullptr, false);
  if (!policy.is_object()) {
    log.Warning("ignoring " + file.string() + ": not a JSON object");
    return;
  }
  try {
    // A file without "configVersion" compares as null, which equals no version object, so its
    // version policy is not applied.
    const bool configUnchanged = policy.value("configVersion", Json()) == VersionJson(configured);
    if (auto version = policy.find("version"); configUnchanged && version != policy.end() && version->is_object()) {
      // Starts from the running settings, so a missing key keeps its present value.
      VersionSettings v = game.Version();
      v.latest = version->value("latest", v.latest);
      v.minimum = version->value("minimum", v.minimum);
      v.downloadUrl = version->value("downloadUrl", v.downloadUrl);
      // The three values are taken together or not at all: minimum 2.0 with latest 1.5 changes
      // nothing.
      if (ParseVersion(v.latest) && ParseVersion(v.minimum) && CompareVersions(v.minimum, v.latest) <= 0) {
        game.SetVersion(v);
      }
    }
    if (auto window = policy.find("maintenance"); window != policy.end() && window->is_object()) {
      game.MaintenanceWindow().Apply(*window, now);
    }
  } catch (const nlohmann::json::exception& e) {
    // What was applied before the throw stays applied.
    log.Warning("ignoring part of " + file.string() + ": " + e.what());
  }
}

}  // namespace server
