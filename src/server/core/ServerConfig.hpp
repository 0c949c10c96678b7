#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace server {

// A config file that cannot be used: unreadable, not JSON, an unknown key, a value of the wrong
// type or out of range. The message names the key and what is wrong with it.
class ConfigError : public std::runtime_error {
 public:
  explicit ConfigError(const std::string& what) : std::runtime_error(what) {}
};

// Which client versions the server serves: below `minimum` an update is forced ("FU"), below
// `latest` one is advised ("UPV"). Versions are dotted numbers ("1.0", "1.2.3").
struct VersionSettings {
  std::string latest = "1.0";
  std::string minimum = "1.0";
  // "URL" of "CONFIG": where the client finds the newest build.
  std::string downloadUrl;
};

// One I/O thread per core (at least one).
std::size_t DefaultIoThreads();

// The effective settings of one sos-server: every member has the default the server runs with
// when the config file (JSON, every key optional) says nothing. The command line overrides the
// ports. Not the match rules or the store settings themselves: the program maps these onto them.
// The admin port a server takes when none is asked for and it is free.
inline constexpr std::uint16_t kDefaultAdminPort = 3051;

struct ServerConfig {
  std::string bind = "127.0.0.1";
  // The built web client served at /play/; empty: the source tree's build-web/play when it exists.
  std::string web;
  std::uint16_t port = 3050;
  // None asked for: 3051 when it is free, else any free port (the data folder's admin.port says which).
  std::optional<std::uint16_t> adminPort;

  // Rooms and matches.
  std::vector<std::int64_t> rooms{100, 500, 1000};
  int rakePercent = 10;
  std::chrono::milliseconds turn{10'000};
  int timeOutsToLose = 2;
  std::chrono::milliseconds robotWait{10'000};
  std::chrono::milliseconds robotPauseMin{1'500};
  std::chrono::milliseconds robotPauseMax{4'000};
  std::string robotStrength = "hard";  // "hard", "normal" or "weak"
  std::chrono::milliseconds leadIn{5'500};
  // A dropped player's seat is kept this long for a sign-in again; 0: a drop loses the match.
  std::chrono::milliseconds rejoin{0};

  // Wallet and rewards.
  std::int64_t startCoins = 5000;
  std::vector<std::int64_t> bonusAmounts{100, 150, 200, 250, 300, 400, 500};
  std::chrono::seconds dayOffset{0};
  int videosPerWindow = 5;
  std::chrono::seconds videoWindow{std::chrono::hours(3)};
  std::int64_t videoCoins = 50;

  VersionSettings version;

  // Shared secret of the ad network's callbacks; empty: <data>/ad.secret (made at first start).
  std::string adSecret;
  // Social sign-in: the access-token verifier endpoint; empty: social sign-ins are refused.
  std::string socialVerifierUrl;
  // TLS on the game port (https and wss): a PEM certificate chain and its private key, both or
  // neither; empty: plain HTTP, for a server behind a TLS proxy or on a trusted network.
  std::string tlsCert;
  std::string tlsKey;

  // Cluster membership: the shared Redis ("redis://host:port[/db]"); empty: a single server.
  std::string redis;
  // This node's id in the cluster; empty: one is made at each start.
  std::string nodeId;

  // Protection of the public port.
  std::size_t maxPayload = 16 * 1024;
  int rateBurst = 40;
  double ratePerSecond = 20;
  std::size_t sendBufferLimit = 1024 * 1024;
  // A socket that has not signed in by then is closed.
  std::chrono::milliseconds signIn{30'000};
  // WebSocket sessions per client address, and all told (0: the open-file limit less a margin
  // kept for GET /, the admin port and the store).
  std::size_t maxSocketsPerAddress = 200;
  std::size_t maxSockets = 0;
  // Load balancers whose X-Forwarded-For names the client; none: the TCP peer is the client.
  std::vector<std::string> trustedProxies;
  // New accounts one client address may make per window.
  std::size_t newAccountsPerAddress = 5;
  std::chrono::seconds newAccountWindow{std::chrono::hours(1)};

  // ---- store ----
  // Where accounts, coins and matches live: empty for the SQLite file in the data folder, or a
  // postgres:// (postgresql://) URL of a database several servers share. May carry a password:
  // shown and logged only through MaskStoreUrl.
  std::string store;
  // Reads waiting for the store at most; one more is refused and answered as a store outage.
  std::size_t storeReadQueue = 1000;
  // The leaderboard's top rows are read at most once per this interval; a user's own line, rank
  // and account are served from memory for at most this long (this server's own writes refresh
  // them at once; the lifetime bounds how long another cluster node's writes take to show).
  std::chrono::milliseconds leaderboardCache{1000};
  std::chrono::milliseconds accountCache{2000};
  // Store-reading requests ("LB", "DUP", "VD") per user and per client address.
  int userReadBurst = 20;
  double userReadsPerSecond = 4;
  int addressReadBurst = 400;
  double addressReadsPerSecond = 200;
  // ---- end store ----
  // Threads for the public port's network I/O (the game itself keeps one thread); 0: the game
  // thread does the I/O too.
  std::size_t ioThreads = DefaultIoThreads();
};

// ---- store ----
// True for a postgres:// or postgresql:// URL.
bool IsStoreUrl(std::string_view text);
// The URL with its password (in the user part or a password= parameter) replaced by "***".
std::string MaskStoreUrl(std::string_view url);
// ---- end store ----

// The Redis address as it may be shown or logged: the password replaced by "***".
std::string MaskRedisUrl(std::string_view text);

// Reads a config file's text. Throws ConfigError.
ServerConfig ParseServerConfig(std::string_view text);
// Reads the file at `path`. Throws ConfigError.
ServerConfig LoadServerConfig(const std::string& path);
// The effective config in the file's own form (for --print-config); secrets are masked.
nlohmann::ordered_json ServerConfigJson(const ServerConfig& config);

}  // namespace server
