/*
 * Turns JSON text into a checked ServerConfig, and a ServerConfig back into JSON for showing.
 * ReadObject walks the keys of the text and passes each value to its reader, which checks type and
 * range and stores it; keys left out keep the defaults of ServerConfig. Rules that join two values
 * are tested after the walk, since keys may come in any order. A refused value throws ConfigError,
 * and LoadServerConfig puts the file's path in front of the message. On the way out, the ad secret
 * and the passwords in the store and Redis addresses are masked.
 */
#include "server/core/ServerConfig.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "server/core/VersionText.hpp"
#include "server/match/MatchRules.hpp"
#include "sio/server/ClientAddress.hpp"

namespace server {
namespace {

using Json = nlohmann::ordered_json;

// Never returns, which is why callers go on to use the value without an else branch.
[[noreturn]] void Fail(std::string_view key, std::string_view what) {
  throw ConfigError("config key \"" + std::string(key) + "\": " + std::string(what));
}

// Both bounds are allowed values. `max` must not be negative, because it is compared as unsigned
// below.
std::int64_t Integer(const Json& value, std::string_view key, std::int64_t min, std::int64_t max) {
  // The parser types a number by its spelling: 5.0 is a float and is refused here, and so is a
  // whole number too long for 64 bits.
  if (!value.is_number_integer()) Fail(key, "must be a whole number");
  std::int64_t n = 0;
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    // Compared before the cast: 18446744073709551615 would turn into -1, which a range such as
    // that of "dayOffsetSeconds" accepts.
    if (u > static_cast<std::uint64_t>(max)) {
      Fail(key, "must be between " + std::to_string(min) + " and " + std::to_string(max));
    }
    n = static_cast<std::int64_t>(u);
  } else {
    n = value.get<std::int64_t>();
  }
  if (n < min || n > max) {
    Fail(key, "must be between " + std::to_string(min) + " and " + std::to_string(max));
  }
  return n;
}

// Takes whole numbers as well as fractions; both bounds are allowed values.
double Number(const Json& value, std::string_view key, double min, double max) {
  if (!value.is_number()) Fail(key, "must be a number");
  const double d = value.get<double>();
  // NaN compares false against both bounds, so it needs a test of its own.
  if (!std::isfinite(d) || d < min || d > max) {
    // A stream writes 0.1 as "0.1", where std::to_string would give "0.100000".
    std::ostringstream range;
    range << "must be between " << min << " and " << max;
    Fail(key, range.str());
  }
  return d;
}

// Seconds, fractions allowed, kept to the millisecond.
std::chrono::milliseconds Seconds(const Json& value, std::string_view key, double min, double max) {
  // Rounded rather than cut off: 1.001 * 1000.0 comes out just below 1001 and would be cut to 1000
  // ms. A value under half a millisecond becomes 0.
  return std::chrono::milliseconds(std::llround(Number(value, key, min, max) * 1000.0));
}

// An empty string is accepted; readers that need more test the result themselves.
std::string Text(const Json& value, std::string_view key) {
  if (!value.is_string()) Fail(key, "must be a string");
  return value.get<std::string>();
}

// An empty list is refused, and so is an amount below 1. Order and duplicates are kept as written.
std::vector<std::int64_t> Amounts(const Json& value, std::string_view key, std::size_t maxCount,
                                  std::int64_t max) {
  if (!value.is_array() || value.empty() || value.size() > maxCount) {
    Fail(key, "must be a list of 1 to " + std::to_string(maxCount) + " whole numbers");
  }
  std::vector<std::int64_t> out;
  // A bad item is reported under the key of the whole list, without its position.
  for (const Json& item : value) out.push_back(Integer(item, key, 1, max));
  return out;
}

// Walks an object's keys; a key without a reader is refused.
void ReadObject(const Json& object, std::string_view where,
                const std::map<std::string, std::function<void(const Json&, const std::string&)>>& readers) {
  if (!object.is_object()) Fail(where, "must be an object");
  for (const auto& [key, value] : object.items()) {
    // Nested keys get a dotted name, such as "version.latest"; at the top level `where` is empty
    // and the key stands alone.
    const std::string name = where.empty() ? key : std::string(where) + "." + key;
    auto reader = readers.find(key);
    // A misspelt key stops the load here instead of quietly leaving its setting at the default.
    if (reader == readers.end()) throw ConfigError("unknown config key \"" + name + "\"");
    // The reader gets the full name, so its own errors point at the right key.
    reader->second(value, name);
  }
}

// Still shows whether a secret is set, without giving away its text or length.
std::string Mask(const std::string& secret) { return secret.empty() ? "" : "(set)"; }

}  // namespace

ServerConfig ParseServerConfig(std::string_view text) {
  // With exceptions off, bad syntax comes back as a discarded value and is reported as a
  // ConfigError like the rest.
  Json root = Json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) throw ConfigError("config file is not valid JSON");
  if (!root.is_object()) throw ConfigError("config file must hold one JSON object");

  ServerConfig c;
  // One ceiling for room bets, start coins, daily bonuses and video coins.
  const std::int64_t kMaxBet = 1'000'000'000;
  // The readers hold `c` by reference and run during this call, in the order of the keys in the
  // text. None may rely on another having run.
  ReadObject(root, "",
             {
                 {"bind", [&](const Json& v, const std::string& k) { c.bind = Text(v, k); }},
                 {"web", [&](const Json& v, const std::string& k) { c.web = Text(v, k); }},
                 {"port", [&](const Json& v, const std::string& k) { c.port = static_cast<std::uint16_t>(Integer(v, k, 0, 65535)); }},
                 {"adminPort", [&](const Json& v, const std::string& k) {
                    // null, as --print-config shows the default: none asked for.
                    if (v.is_null()) {
                      c.adminPort.reset();
                    } else {
                      c.adminPort = static_cast<std::uint16_t>(Integer(v, k, 0, 65535));
                    }
                  }},
                 {"rooms", [&](const Json& v, const std::string& k) { c.rooms = Amounts(v, k, 16, kMaxBet); }},
                 {"rakePercent", [&](const Json& v, const std::string& k) { c.rakePercent = static_cast<int>(Integer(v, k, 0, 100)); }},
                 {"turnSeconds", [&](const Json& v, const std::string& k) { c.turn = Seconds(v, k, 0.1, 600); }},
                 {"timeOutsToLose", [&](const Json& v, const std::string& k) { c.timeOutsToLose = static_cast<int>(Integer(v, k, 1, 100)); }},
                 {"robotWaitSeconds", [&](const Json& v, const std::string& k) { c.robotWait = Seconds(v, k, 0, 3600); }},
                 {"robotPauseSeconds",
                  [&](const Json& v, const std::string& k) {
                    // The size has to be known before v[0] and v[1] are read: indexing a const
                    // array past its end is undefined. Whether the two are in order is tested
                    // after the walk.
                    if (!v.is_array() || v.size() != 2) Fail(k, "must be a list [shortest, longest]");
                    c.robotPauseMin = Seconds(v[0], k, 0, 600);
                    c.robotPauseMax = Seconds(v[1], k, 0, 600);
                  }},
                 {"robotStrength",
                  [&](const Json& v, const std::string& k) {
                    c.robotStrength = Text(v, k);
                    // Parsed only to prove that it can be; the config keeps the text, which is
                    // also what ServerConfigJson prints.
                    if (!ParseRobotStrength(c.robotStrength)) Fail(k, "must be \"hard\", \"normal\" or \"weak\"");
                  }},
                 {"leadInSeconds", [&](const Json& v, const std::string& k) { c.leadIn = Seconds(v, k, 0, 60); }},
                 {"rejoinSeconds", [&](const Json& v, const std::string& k) { c.rejoin = Seconds(v, k, 0, 600); }},
                 {"startCoins", [&](const Json& v, const std::string& k) { c.startCoins = Integer(v, k, 0, kMaxBet); }},
                 {"bonusAmounts", [&](const Json& v, const std::string& k) { c.bonusAmounts = Amounts(v, k, 31, kMaxBet); }},
                 {"dayOffsetSeconds", [&](const Json& v, const std::string& k) { c.dayOffset = std::chrono::seconds(Integer(v, k, -86399, 86399)); }},
                 {"videosPerWindow", [&](const Json& v, const std::string& k) { c.videosPerWindow = static_cast<int>(Integer(v, k, 0, 1000)); }},
                 {"videoWindowSeconds", [&](const Json& v, const std::string& k) { c.videoWindow = std::chrono::seconds(Integer(v, k, 1, 7 * 86400)); }},
                 {"videoCoins", [&](const Json& v, const std::string& k) { c.videoCoins = Integer(v, k, 0, kMaxBet); }},
                 {"version",
                  [&](const Json& v, const std::string& k) {
                    // Passing `k` on as the prefix makes errors name "version.latest", and an
                    // unknown key inside "version" is refused too.
                    ReadObject(v, k,
                               {
                                   {"latest", [&](const Json& x, const std::string& n) { c.version.latest = Text(x, n); }},
                                   {"minimum", [&](const Json& x, const std::string& n) { c.version.minimum = Text(x, n); }},
                                   {"downloadUrl", [&](const Json& x, const std::string& n) { c.version.downloadUrl = Text(x, n); }},
                               });
                  }},
                 {"adSecret", [&](const Json& v, const std::string& k) { c.adSecret = Text(v, k); }},
                 {"socialVerifierUrl", [&](const Json& v, const std::string& k) { c.socialVerifierUrl = Text(v, k); }},
                 {"tlsCert", [&](const Json& v, const std::string& k) { c.tlsCert = Text(v, k); }},
                 {"tlsKey", [&](const Json& v, const std::string& k) { c.tlsKey = Text(v, k); }},
                 {"redis", [&](const Json& v, const std::string& k) { c.redis = Text(v, k); }},
                 {"nodeId", [&](const Json& v, const std::string& k) { c.nodeId = Text(v, k); }},
                 {"maxPayloadBytes", [&](const Json& v, const std::string& k) { c.maxPayload = static_cast<std::size_t>(Integer(v, k, 1024, 1 << 20)); }},
                 {"rateBurst", [&](const Json& v, const std::string& k) { c.rateBurst = static_cast<int>(Integer(v, k, 1, 100000)); }},
                 {"ratePerSecond", [&](const Json& v, const std::string& k) { c.ratePerSecond = Number(v, k, 0.1, 100000); }},
                 // ---- store ----
                 {"store",
                  [&](const Json& v, const std::string& k) {
                    c.store = Text(v, k);
                    // The empty text has to be let through first, since IsStoreUrl is false for
                    // it.
                    if (!c.store.empty() && !IsStoreUrl(c.store)) Fail(k, "must be empty (SQLite) or a postgres:// URL");
                  }},
                 {"storeReadQueue", [&](const Json& v, const std::string& k) { c.storeReadQueue = static_cast<std::size_t>(Integer(v, k, 1, 1'000'000)); }},
                 {"leaderboardCacheSeconds", [&](const Json& v, const std::string& k) { c.leaderboardCache = Seconds(v, k, 0, 3600); }},
                 {"accountCacheSeconds", [&](const Json& v, const std::string& k) { c.accountCache = Seconds(v, k, 0, 3600); }},
                 {"userReadBurst", [&](const Json& v, const std::string& k) { c.userReadBurst = static_cast<int>(Integer(v, k, 1, 100000)); }},
                 {"userReadsPerSecond", [&](const Json& v, const std::string& k) { c.userReadsPerSecond = Number(v, k, 0.01, 100000); }},
                 {"addressReadBurst", [&](const Json& v, const std::string& k) { c.addressReadBurst = static_cast<int>(Integer(v, k, 1, 1000000)); }},
                 {"addressReadsPerSecond", [&](const Json& v, const std::string& k) { c.addressReadsPerSecond = Number(v, k, 0.01, 1000000); }},
                 // ---- end store ----
                 {"sendBufferLimitBytes", [&](const Json& v, const std::string& k) { c.sendBufferLimit = static_cast<std::size_t>(Integer(v, k, 16 * 1024, 1 << 30)); }},
                 {"ioThreads", [&](const Json& v, const std::string& k) { c.ioThreads = static_cast<std::size_t>(Integer(v, k, 0, 256)); }},
                 {"signInSeconds", [&](const Json& v, const std::string& k) { c.signIn = Seconds(v, k, 1, 3600); }},
                 {"maxSocketsPerAddress", [&](const Json& v, const std::string& k) { c.maxSocketsPerAddress = static_cast<std::size_t>(Integer(v, k, 1, 10'000'000)); }},
                 {"maxSockets", [&](const Json& v, const std::string& k) { c.maxSockets = static_cast<std::size_t>(Integer(v, k, 0, 10'000'000)); }},
                 {"trustedProxies",
                  [&](const Json& v, const std::string& k) {
                    if (!v.is_array()) Fail(k, "must be a list of IP addresses");
                    // The list in the file replaces the default one instead of adding to it, so []
                    // leaves no proxies.
                    c.trustedProxies.clear();
                    for (const Json& item : v) {
                      // The canonical form is what gets stored and later printed, so it may differ
                      // from the file's spelling.
                      const std::string address = sio::srv::CanonicalAddress(Text(item, k));
                      // The message quotes the entry as the file has it, so that it can be found
                      // there.
                      if (address.empty()) Fail(k, "\"" + item.get<std::string>() + "\" is not an IP address");
                      c.trustedProxies.push_back(address);
                    }
                  }},
                 {"newAccountsPerAddress", [&](const Json& v, const std::string& k) { c.newAccountsPerAddress = static_cast<std::size_t>(Integer(v, k, 0, 1'000'000'000)); }},
                 {"newAccountWindowSeconds", [&](const Json& v, const std::string& k) { c.newAccountWindow = std::chrono::seconds(Integer(v, k, 1, 30 * 86400)); }},
             });
  // Equal ends pass: [2, 2] is a valid range.
  if (c.robotPauseMin > c.robotPauseMax) Fail("robotPauseSeconds", "the shortest pause is longer than the longest");
  // Tested even when the file has no "version", so the defaults must parse as well. Both texts are
  // known to parse before they are compared.
  if (!ParseVersion(c.version.latest)) Fail("version.latest", "must be a dotted version such as \"1.0\"");
  if (!ParseVersion(c.version.minimum)) Fail("version.minimum", "must be a dotted version such as \"1.0\"");
  // A file may set just one of the two, and the other is then the default: a "latest" below the
  // default minimum is refused here.
  if (CompareVersions(c.version.minimum, c.version.latest) > 0) Fail("version.minimum", "is newer than version.latest");
  return c;
}

// Throws ConfigError both for a file that cannot be opened and for content that ParseServerConfig
// refuses.
ServerConfig LoadServerConfig(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ConfigError("cannot read config file " + path);
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return ParseServerConfig(text.str());
  } catch (const ConfigError& e) {
    // Gives messages such as: game.json: config key "port": must be between 0 and 65535.
    throw ConfigError(path + ": " + e.what());
  }
}

// Uses the key names and units ParseServerConfig reads, so a new setting needs a line in both.
// Masked values do not survive the trip: a set ad secret would be read back as the text "(set)".
nlohmann::ordered_json ServerConfigJson(const ServerConfig& c) {
  // The reverse of Seconds: 1500 ms is shown as 1.5.
  auto seconds = [](std::chrono::milliseconds d) { return static_cast<double>(d.count()) / 1000.0; };
  Json out;
  out["bind"] = c.bind;
  out["web"] = c.web;
  out["port"] = c.port;
  // The "adminPort" reader takes null as no port, so an unset one reads back as unset.
  out["adminPort"] = c.adminPort ? Json(*c.adminPort) : Json(nullptr);
  out["rooms"] = c.rooms;
  out["rakePercent"] = c.rakePercent;
  out["turnSeconds"] = seconds(c.turn);
  out["timeOutsToLose"] = c.timeOutsToLose;
  out["robotWaitSeconds"] = seconds(c.robotWait);
  out["robotPauseSeconds"] = Json::array({seconds(c.robotPauseMin), seconds(c.robotPauseMax)});
  out["robotStrength"] = c.robotStrength;
  out["leadInSeconds"] = seconds(c.leadIn);
  out["rejoinSeconds"] = seconds(c.rejoin);
  out["startCoins"] = c.startCoins;
  out["bonusAmounts"] = c.bonusAmounts;
  out["dayOffsetSeconds"] = c.dayOffset.count();
  out["videosPerWindow"] = c.videosPerWindow;
  out["videoWindowSeconds"] = c.videoWindow.count();
  out["videoCoins"] = c.videoCoins;
  out["version"] = {{"latest", c.version.latest}, {"minimum", c.version.minimum}, {"downloadUrl", c.version.downloadUrl}};
  out["adSecret"] = Mask(c.adSecret);
  out["socialVerifierUrl"] = c.socialVerifierUrl;
  out["tlsCert"] = c.tlsCert;
  out["tlsKey"] = c.tlsKey;  // the file's name, never its content
  out["maxPayloadBytes"] = c.maxPayload;
  out["rateBurst"] = c.rateBurst;
  out["ratePerSecond"] = c.ratePerSecond;
  out["sendBufferLimitBytes"] = c.sendBufferLimit;
  out["store"] = MaskStoreUrl(c.store);  // store
  out["storeReadQueue"] = c.storeReadQueue;
  out["leaderboardCacheSeconds"] = seconds(c.leaderboardCache);
  out["accountCacheSeconds"] = seconds(c.accountCache);
  out["userReadBurst"] = c.userReadBurst;
  out["userReadsPerSecond"] = c.userReadsPerSecond;
  out["addressReadBurst"] = c.addressReadBurst;
  out["addressReadsPerSecond"] = c.addressReadsPerSecond;
  out["ioThreads"] = c.ioThreads;
  out["signInSeconds"] = seconds(c.signIn);
  out["maxSocketsPerAddress"] = c.maxSocketsPerAddress;
  out["maxSockets"] = c.maxSockets;
  out["trustedProxies"] = c.trustedProxies;
  out["newAccountsPerAddress"] = c.newAccountsPerAddress;
  out["newAccountWindowSeconds"] = c.newAccountWindow.count();
  // ---- cluster ----
  // A password in the address is never shown.
  out["redis"] = MaskRedisUrl(c.redis);
  out["nodeId"] = c.nodeId;
  // ---- end cluster ----
  return out;
}

// ---- store ----
bool IsStoreUrl(std::string_view text) {
  return text.starts_with("postgres://") || text.starts_with("postgresql://");
}

std::string MaskStoreUrl(std::string_view url) {
  std::string out(url);
  const std::size_t scheme = out.find("://");
  if (scheme == std::string::npos) return out;
  const std::size_t authority = scheme + 3;
  // The host part stops at the first '/', '?' or '#', so an '@' in the path or query is not taken
  // for the end of the password. With none of them it runs to the end of the text.
  const std::size_t authorityEnd = std::min(out.find_first_of("/?#", authority), out.size());
  // The last '@' counts, so a password holding one is hidden whole: "bob:a@b@db" becomes
  // "bob:***@db".
  const std::size_t at = out.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
  if (at != std::string::npos && at >= authority) {
    const std::size_t colon = out.find(':', authority);
    // A colon after the '@' belongs to the port, so "bob@db:5432" has no password to hide.
    if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
  }
  // Query parameters: password=... (any case), up to the next '&' or '#'.
  const std::size_t query = out.find('?');
  // The '?' was looked up after the first replacement, which may have shifted it. `pos` stands on
  // the '?' or '&' in front of a pair: for "?a=1&password=x" the rounds see "a=1", then
  // "password=x", and then no '&' is left.
  for (std::size_t pos = query; pos != std::string::npos && pos < out.size();) {
    const std::size_t start = pos + 1;
    const std::size_t end = std::min(out.find_first_of("&#", start), out.size());
    // A view into `out`, which the replacement below makes invalid. It must not be read after
    // that, and `key` is a copy for the same reason.
    const std::string_view pair = std::string_view(out).substr(start, end - start);
    const std::size_t equals = pair.find('=');
    std::string key(pair.substr(0, equals));
    // std::tolower is undefined for negative values, which a plain char may hold, hence the cast
    // to unsigned char first.
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (equals != std::string_view::npos && key == "password") {
      // The value begins after the '=' and runs up to `end`. For "password=ab" at start 10, end is
      // 21 and equals is 8, so 2 characters at 19 are replaced.
      out.replace(start + equals + 1, end - start - equals - 1, "***");
    }
    // Searched from `start`, because `end` is out of date once a value of another length has been
    // replaced.
    pos = out.find('&', start);
    // A '#' before the next '&' ends the query, and what follows is no parameter. With no '#' the
    // search gives npos, which is never below `pos`.
    if (pos != std::string::npos && out.find('#', start) < pos) break;
  }
  return out;
}
// ---- end store ----

std::string MaskRedisUrl(std::string_view text) {
  // The last '@' ends the password, so one inside it is hidden too; without an '@' there is
  // nothing to hide.
  const auto at = text.rfind('@');
  if (at == std::string_view::npos) return std::string(text);
  const std::size_t start = text.starts_with("redis://") ? 8 : 0;
  const auto colon = text.substr(0, at).find(':', start);
  const std::size_t from = colon == std::string_view::npos ? start : colon + 1;
  return std::string(text.substr(0, from)) + "***" + std::string(text.substr(at));
}

// hardware_concurrency may return 0 when the count is not known, and one thread is used then.
std::size_t DefaultIoThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace server
