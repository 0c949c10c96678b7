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

std::int64_t UnixSeconds(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace

void SavePolicy(const std::filesystem::path& file, const GameServer& game, const VersionSettings& configured,
                std::chrono::system_clock::time_point now) {
  Json policy{{"version", VersionJson(game.Version())}, {"configVersion", VersionJson(configured)}};
  const Json window = game.MaintenanceWindow().Describe();
  if (window.value("state", "none") != "none") {
    const std::int64_t at = UnixSeconds(now);
    policy["maintenance"] = {{"startsAt", at + window.value("startsIn", 0)},
                             {"endsAt", at + window.value("endsIn", 0)},
                             {"notice", window.value("notice", 0)},
                             {"noticeText", window.value("noticeText", "")},
                             {"screenText", window.value("screenText", "")}};
  }
  const std::filesystem::path temporary = file.string() + ".new";
  {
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
  const Json policy = Json::parse(text.str(), nullptr, false);
  if (!policy.is_object()) {
    log.Warning("ignoring " + file.string() + ": not a JSON object");
    return;
  }
  try {
    const bool configUnchanged = policy.value("configVersion", Json()) == VersionJson(configured);
    if (auto version = policy.find("version"); configUnchanged && version != policy.end() && version->is_object()) {
      VersionSettings v = game.Version();
      v.latest = version->value("latest", v.latest);
      v.minimum = version->value("minimum", v.minimum);
      v.downloadUrl = version->value("downloadUrl", v.downloadUrl);
      if (ParseVersion(v.latest) && ParseVersion(v.minimum) && CompareVersions(v.minimum, v.latest) <= 0) {
        game.SetVersion(v);
      }
    }
    if (auto window = policy.find("maintenance"); window != policy.end() && window->is_object()) {
      const std::int64_t at = UnixSeconds(now);
      const std::int64_t startsAt = window->value("startsAt", std::int64_t{0});
      const std::int64_t endsAt = window->value("endsAt", std::int64_t{0});
      if (endsAt > at && endsAt > startsAt) {
        const std::int64_t startIn = std::max<std::int64_t>(0, startsAt - at);
        const std::int64_t length = endsAt - std::max(at, startsAt);
        // A file written before the two texts has one "text" for both.
        const std::string oneText = window->value("text", std::string());
        MaintenanceTexts texts{window->value("noticeText", oneText.empty() ? std::string(kDefaultNoticeText) : oneText),
                               window->value("screenText", oneText.empty() ? std::string(kDefaultScreenText) : oneText)};
        game.MaintenanceWindow().Schedule(std::chrono::seconds(startIn), std::chrono::seconds(length),
                                          std::chrono::seconds(window->value("notice", std::int64_t{0})),
                                          std::move(texts));
      }
    }
  } catch (const nlohmann::json::exception& e) {
    log.Warning("ignoring part of " + file.string() + ": " + e.what());
  }
}

}  // namespace server
