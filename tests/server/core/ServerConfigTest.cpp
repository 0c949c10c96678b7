#include "server/core/ServerConfig.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace server {
namespace {

using namespace std::chrono_literals;

TEST(ServerConfig, AnEmptyObjectGivesTheDefaults) {
  const ServerConfig c = ParseServerConfig("{}");
  EXPECT_EQ(c.port, 3050);
  EXPECT_EQ(c.adminPort, std::nullopt);  // 3051 when free, else any free port
  EXPECT_EQ(c.rooms, (std::vector<std::int64_t>{100, 500, 1000}));
  EXPECT_EQ(c.rakePercent, 10);
  EXPECT_EQ(c.turn, 10s);
  EXPECT_EQ(c.timeOutsToLose, 2);
  EXPECT_EQ(c.robotWait, 10s);
  EXPECT_EQ(c.robotPauseMin, 1500ms);
  EXPECT_EQ(c.robotPauseMax, 4000ms);
  EXPECT_EQ(c.leadIn, 5500ms);
  EXPECT_EQ(c.rejoin, 0ms) << "a dropped connection loses the match, as it always did";
  EXPECT_EQ(c.startCoins, 5000);
  EXPECT_EQ(c.bonusAmounts, (std::vector<std::int64_t>{100, 150, 200, 250, 300, 400, 500}));
  EXPECT_EQ(c.videosPerWindow, 5);
  EXPECT_EQ(c.videoWindow, 3h);
  EXPECT_EQ(c.videoCoins, 50);
  EXPECT_EQ(c.maxPayload, 16u * 1024);
  EXPECT_EQ(c.rateBurst, 40);
  EXPECT_EQ(c.ratePerSecond, 20);
  EXPECT_EQ(c.ioThreads, DefaultIoThreads());
  EXPECT_GE(c.ioThreads, 1u);
  EXPECT_EQ(c.signIn, 30s);
  EXPECT_EQ(c.maxSocketsPerAddress, 200u);
  EXPECT_EQ(c.maxSockets, 0u);
  EXPECT_TRUE(c.trustedProxies.empty());
  EXPECT_EQ(c.newAccountsPerAddress, 5u);
  EXPECT_EQ(c.newAccountWindow, 1h);
}

TEST(ServerConfig, ReadsEveryKey) {
  const ServerConfig c = ParseServerConfig(R"({
    "bind": "0.0.0.0", "port": 4000, "adminPort": 4001, "rooms": [50, 5000], "rakePercent": 5,
    "turnSeconds": 15, "timeOutsToLose": 3, "robotWaitSeconds": 2, "robotPauseSeconds": [0.1, 0.25],
    "robotStrength": "weak", "leadInSeconds": 1, "rejoinSeconds": 30, "startCoins": 800,
    "bonusAmounts": [10, 20], "dayOffsetSeconds": -3600, "videosPerWindow": 2,
    "videoWindowSeconds": 600, "videoCoins": 25,
    "version": {"latest": "1.2", "minimum": "1.1", "downloadUrl": "https://example.org/get"},
    "adSecret": "s3cret", "socialVerifierUrl": "http://127.0.0.1:9000/verify",
    "maxPayloadBytes": 8192, "rateBurst": 10, "ratePerSecond": 2.5, "sendBufferLimitBytes": 65536,
    "ioThreads": 0, "signInSeconds": 12.5, "maxSocketsPerAddress": 50, "maxSockets": 9000,
    "trustedProxies": ["10.0.0.1", "::ffff:10.0.0.2", "2001:DB8::1"], "newAccountsPerAddress": 3,
    "newAccountWindowSeconds": 600,
    "storeReadQueue": 50, "leaderboardCacheSeconds": 0.5, "accountCacheSeconds": 3,
    "userReadBurst": 5, "userReadsPerSecond": 0.5, "addressReadBurst": 60, "addressReadsPerSecond": 30
  })");
  EXPECT_EQ(c.signIn, 12500ms);
  EXPECT_EQ(c.maxSocketsPerAddress, 50u);
  EXPECT_EQ(c.maxSockets, 9000u);
  // Kept in one spelling, the one a connection's address is compared in.
  EXPECT_EQ(c.trustedProxies, (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "2001:db8::1"}));
  EXPECT_EQ(c.newAccountsPerAddress, 3u);
  EXPECT_EQ(c.newAccountWindow, 600s);
  EXPECT_EQ(c.bind, "0.0.0.0");
  EXPECT_EQ(c.port, 4000);
  EXPECT_EQ(c.rooms, (std::vector<std::int64_t>{50, 5000}));
  EXPECT_EQ(c.turn, 15s);
  EXPECT_EQ(c.robotPauseMin, 100ms);
  EXPECT_EQ(c.robotPauseMax, 250ms);
  EXPECT_EQ(c.robotStrength, "weak");
  EXPECT_EQ(c.rejoin, 30s);
  EXPECT_EQ(c.dayOffset, -1h);
  EXPECT_EQ(c.version.minimum, "1.1");
  EXPECT_EQ(c.version.downloadUrl, "https://example.org/get");
  EXPECT_EQ(c.adSecret, "s3cret");
  EXPECT_EQ(c.ratePerSecond, 2.5);
  EXPECT_EQ(c.sendBufferLimit, 65536u);
  EXPECT_EQ(c.ioThreads, 0u);
  EXPECT_EQ(c.storeReadQueue, 50u);
  EXPECT_EQ(c.leaderboardCache, 500ms);
  EXPECT_EQ(c.accountCache, 3s);
  EXPECT_EQ(c.userReadBurst, 5);
  EXPECT_EQ(c.userReadsPerSecond, 0.5);
  EXPECT_EQ(c.addressReadBurst, 60);
  EXPECT_EQ(c.addressReadsPerSecond, 30);
}

TEST(ServerConfig, RefusesBadFilesWithTheKeyNamed) {
  const std::vector<std::pair<const char*, const char*>> cases{
      {"not json", "config file is not valid JSON"},
      {"[1,2]", "must hold one JSON object"},
      {R"({"prot": 1})", "unknown config key \"prot\""},
      {R"({"version": {"latest": "2.0", "newest": "3"}})", "unknown config key \"version.newest\""},
      {R"({"port": 70000})", "\"port\": must be between 0 and 65535"},
      {R"({"port": "3050"})", "\"port\": must be a whole number"},
      {R"({"rakePercent": 10.5})", "\"rakePercent\": must be a whole number"},
      {R"({"rooms": []})", "\"rooms\": must be a list"},
      {R"({"rooms": [100, -5]})", "\"rooms\": must be between 1"},
      {R"({"turnSeconds": "10"})", "\"turnSeconds\": must be a number"},
      {R"({"robotPauseSeconds": [1]})", "must be a list [shortest, longest]"},
      {R"({"rejoinSeconds": 601})", "\"rejoinSeconds\": must be between"},
      {R"({"robotStrength": "godlike"})", "must be \"hard\", \"normal\" or \"weak\""},
      {R"({"robotPauseSeconds": [5, 1]})", "shortest pause is longer than the longest"},
      {R"({"version": {"latest": "one"}})", "\"version.latest\": must be a dotted version"},
      {R"({"version": {"latest": "1.0", "minimum": "1.5"}})", "newer than version.latest"},
      {R"({"adSecret": 5})", "\"adSecret\": must be a string"},
      {R"({"ratePerSecond": 0})", "\"ratePerSecond\": must be between"},
      {R"({"ioThreads": -1})", "\"ioThreads\": must be between 0 and 256"},
      {R"({"trustedProxies": "10.0.0.1"})", "\"trustedProxies\": must be a list of IP addresses"},
      {R"({"trustedProxies": ["10.0.0.0/8"]})", "\"10.0.0.0/8\" is not an IP address"},
      {R"({"trustedProxies": [1]})", "\"trustedProxies\": must be a string"},
      {R"({"maxSocketsPerAddress": 0})", "\"maxSocketsPerAddress\": must be between 1"},
      {R"({"signInSeconds": 0})", "\"signInSeconds\": must be between 1"},
      {R"({"storeReadQueue": 0})", "\"storeReadQueue\": must be between 1"},
      {R"({"userReadsPerSecond": 0})", "\"userReadsPerSecond\": must be between"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      ParseServerConfig(text);
      ADD_FAILURE() << "accepted";
    } catch (const ConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST(ServerConfig, PrintedConfigReadsBackAndHidesTheSecret) {
  ServerConfig c = ParseServerConfig(R"({"turnSeconds": 7, "rooms": [100], "adSecret": "top-secret"})");
  const nlohmann::ordered_json printed = ServerConfigJson(c);
  EXPECT_EQ(printed["adSecret"], "(set)");
  EXPECT_EQ(printed.dump().find("top-secret"), std::string::npos);
  nlohmann::ordered_json again = printed;
  again.erase("adSecret");
  const ServerConfig back = ParseServerConfig(again.dump());
  EXPECT_EQ(back.turn, 7s);
  EXPECT_EQ(back.rooms, std::vector<std::int64_t>{100});
}

TEST(ServerConfig, AMissingFileIsAClearError) {
  EXPECT_THROW(LoadServerConfig("/nonexistent/sos-server.json"), ConfigError);
}

// ---- store ----
TEST(ServerConfig, StoreKeyTakesAPostgresUrlAndIsPrintedWithoutItsPassword) {
  EXPECT_TRUE(ParseServerConfig("{}").store.empty());
  const ServerConfig c = ParseServerConfig(R"({"store": "postgres://sos:pa55@db.local:5432/sos"})");
  EXPECT_EQ(c.store, "postgres://sos:pa55@db.local:5432/sos");
  EXPECT_EQ(ServerConfigJson(c)["store"], "postgres://sos:***@db.local:5432/sos");
  for (const char* bad : {R"({"store": "mysql://x"})", R"({"store": "/var/lib/sos.db"})", R"({"store": 5})"}) {
    EXPECT_THROW(ParseServerConfig(bad), ConfigError) << bad;
  }
}

TEST(ServerConfig, MaskStoreUrlHidesEveryPasswordAndNothingElse) {
  const std::pair<std::string, std::string> cases[] = {
      {"postgres://sos:secret@host/db", "postgres://sos:***@host/db"},
      {"postgresql://sos:s%40c:r@host:5432/db?sslmode=require", "postgresql://sos:***@host:5432/db?sslmode=require"},
      {"postgres://sos:p@ss@host/db", "postgres://sos:***@host/db"},
      {"postgres://sos@host/db?password=secret&sslmode=require", "postgres://sos@host/db?password=***&sslmode=require"},
      {"postgres://host/db?sslmode=disable&PassWord=secret", "postgres://host/db?sslmode=disable&PassWord=***"},
      {"postgres://sos@host:5432/db", "postgres://sos@host:5432/db"},
      {"postgres:///db?host=/run/postgresql", "postgres:///db?host=/run/postgresql"},
      {"", ""},
  };
  for (const auto& [url, masked] : cases) {
    EXPECT_EQ(MaskStoreUrl(url), masked) << url;
  }
  EXPECT_TRUE(IsStoreUrl("postgres://h/d"));
  EXPECT_TRUE(IsStoreUrl("postgresql://h/d"));
  EXPECT_FALSE(IsStoreUrl("Postgres://h/d"));
  EXPECT_FALSE(IsStoreUrl("sqlite:x"));
}
// ---- end store ----

}  // namespace
}  // namespace server
