#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "FakeServices.hpp"
#include "server/admin/AdminClient.hpp"
#include "server/core/GameServer.hpp"
#include "server/match/SimulatedTimers.hpp"
#include "sio/client/Manager.hpp"
#include "support/IoWait.hpp"

namespace server::test {

using Json = nlohmann::ordered_json;

// One official-protocol client of the game port, keeping every "res" it got.
struct Client {
  Client(boost::asio::io_context& io, const std::string& url) : manager(io, url) {
    manager.On("res", [this](const sio::Manager::Args& args) {
      if (!args.empty()) got.push_back(args[0]);
    });
    manager.OnDisconnect = [this](const std::string&) { dropped = true; };
    manager.Open();
  }
  void Send(const std::string& event, const Json& data) {
    manager.Emit("req", Json{{"en", event}, {"data", data}}.dump());
  }
  // The messages of this event so far.
  std::vector<Json> Of(const std::string& event) const {
    std::vector<Json> out;
    for (const Json& m : got) {
      if (m.value("en", "") == event) out.push_back(m.value("data", Json()));
    }
    return out;
  }
  // Where the first message of this event arrived among all of them (got.size() when none did).
  std::size_t IndexOf(const std::string& event) const {
    for (std::size_t i = 0; i < got.size(); ++i)
      if (got[i].value("en", "") == event) return i;
    return got.size();
  }
  sio::Manager manager;
  std::vector<Json> got;
  bool dropped = false;
};

// A GameServer on a free loopback port with fake services, run on the test's own thread.
struct PortFixture : ::testing::Test {
  PortFixture() {
    config.port = 0;
    config.version.latest = "1.2";
    config.version.minimum = "1.0";
    config.version.downloadUrl = "https://example.org/sos";
    // Every client here is 127.0.0.1, and simulated time jumps by minutes: the tests of the
    // new-account limit and of the sign-in deadline set their own.
    config.newAccountsPerAddress = 1000;
    config.signIn = std::chrono::hours(1);
  }

  void Start() {
    game = std::make_unique<GameServer>(io, timers, config, accounts, log);
    game->SetMatchDesk(&desk);
    game->Listen();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(game->Port()) + "/"; }
  std::unique_ptr<Client> Connect() {
    auto client = std::make_unique<Client>(io, Url());
    EXPECT_TRUE(Wait([&] { return client->manager.State() == sio::ConnectionState::Open; }));
    return client;
  }
  bool Wait(const std::function<bool()>& done) { return sos::test::RunUntil(io, done, std::chrono::seconds(10)); }
  // Signs a guest in and waits for the record; the user id.
  std::string SignIn(Client& client, const std::string& device, const std::string& event = "SP") {
    const std::size_t before = client.Of(event + "R").size();
    client.Send(event, {{"ult", "Guest"}, {"sno", device}, {"det", "Linux"}, {"device", "pc"}, {"un", "Ann"}, {"pp", "3"}});
    EXPECT_TRUE(Wait([&] { return client.Of(event + "R").size() > before; }));
    return client.Of(event + "R").empty() ? "" : client.Of(event + "R").back()["UserId"].get<std::string>();
  }
  // A plain HTTP GET of the game port; the test thread drives the server meanwhile.
  std::optional<AdminReply> HttpGet(const std::string& target) {
    std::optional<AdminReply> reply;
    std::string error;
    std::atomic<bool> finished{false};
    std::thread client([&, port = game->Port()] {
      auto answer = CallAdmin(port, "", "GET", target, "");
      if (answer) reply = *answer;
      else error = answer.error();
      finished = true;
    });
    Wait([&] { return finished.load(); });
    client.join();
    EXPECT_TRUE(reply) << error;
    return reply;
  }
  // Every request has been handled once a VC sent after them is answered: its "VCR" and the
  // "CONFIG" right behind it (a refusal may send a "CONFIG" of its own).
  void Settle(Client& client) {
    const std::size_t before = client.Of("VCR").size();
    client.Send("VC", {{"cv", "1.2"}, {"ne", ""}});
    EXPECT_TRUE(Wait([&] {
      if (client.Of("VCR").size() <= before) return false;
      for (std::size_t i = client.got.size(); i-- > 0;) {
        if (client.got[i].value("en", "") == "VCR") return i + 1 < client.got.size();
      }
      return false;
    }));
  }

  boost::asio::io_context io;
  SimulatedTimers timers;
  ServerConfig config;
  FakeAccounts accounts{io};
  FakeDesk desk;
  // The lines of one level.
  std::vector<std::string> LinesAt(LogLevel level) const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < logLines.size(); ++i)
      if (logLevels[i] == level) out.push_back(logLines[i]);
    return out;
  }

  std::vector<std::string> logLines;
  std::vector<LogLevel> logLevels;  // of each of logLines
  ServerLog log{[this](LogLevel level, std::string_view line) {
    logLines.emplace_back(line);
    logLevels.push_back(level);
  }};
  std::unique_ptr<GameServer> game;
};

}  // namespace server::test
