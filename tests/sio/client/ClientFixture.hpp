#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "NodePeer.hpp"
#include "sio/client/Manager.hpp"
#include "support/IoWait.hpp"

namespace sio::test {

using sos::test::RunUntil;
using sos::test::RunUntilIdle;

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Everything a Manager reported, in order, so a test can wait on it and inspect it.
struct Recorder {
  struct Event {
    std::string name;
    Manager::Args args;
  };
  int connects = 0;
  std::vector<std::string> disconnects;
  std::vector<std::string> errors;
  std::vector<Event> events;

  void Attach(Manager& m) {
    m.OnConnect = [this] { ++connects; };
    m.OnDisconnect = [this](const std::string& reason) { disconnects.push_back(reason); };
    m.OnError = [this](const std::string& message) { errors.push_back(message); };
    m.OnAny = [this](const std::string& name, const Manager::Args& args) { events.push_back({name, args}); };
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (const Event& e : events) n += e.name == name;
    return n;
  }
  const Event* Last(const std::string& name) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }
  std::size_t Callbacks() const { return connects + disconnects.size() + errors.size() + events.size(); }
};

// Starts the official server (tests/peers/client-peer-server.js) and connects our client to it.
class ClientFixture : public ::testing::Test {
 protected:
  // Deadlines generous enough for node and ASan on a busy two-core machine.
  static constexpr auto kWait = std::chrono::milliseconds(20s);

  static ManagerOptions Options() {
    ManagerOptions o;
    o.connectTimeout = 10s;
    o.handshakeTimeout = 10s;
    return o;
  }

  void StartPeer(const Json& options = Json::object()) {
    peer_ = std::make_unique<NodePeer>("client-peer-server.js", options.dump());
    ASSERT_FALSE(peer_->Port().empty()) << peer_->Error();
  }

  std::string Url(const char* scheme = "http", const char* host = "127.0.0.1") const {
    return std::string(scheme) + "://" + host + ":" + peer_->Port();
  }

  // A Manager on the peer, with a recorder attached, opened and connected.
  void Connect(ManagerOptions options = Options(), const std::string& url = {}) {
    client_ = std::make_unique<Manager>(io_, url.empty() ? Url() : url, std::move(options));
    rec_.Attach(*client_);
    client_->Open();
    ASSERT_TRUE(Until([&] { return rec_.connects == 1 || !rec_.errors.empty(); })) << "no connect";
    ASSERT_EQ(rec_.connects, 1) << (rec_.errors.empty() ? "" : rec_.errors.front());
  }

  bool Until(const std::function<bool()>& done, std::chrono::milliseconds timeout = kWait) {
    return RunUntil(io_, done, timeout);
  }

  // Emits and waits for the peer's answer event; null when none came.
  const Recorder::Event* Ask(const std::string& event, const Manager::Args& args, const std::string& answer) {
    const int before = rec_.Count(answer);
    const std::size_t lost = rec_.disconnects.size();
    if (!client_->Emit(event, args)) return nullptr;
    if (!Until([&] { return rec_.Count(answer) > before || rec_.disconnects.size() > lost; })) return nullptr;
    return rec_.Count(answer) > before ? rec_.Last(answer) : nullptr;
  }

  boost::asio::io_context io_;
  std::unique_ptr<NodePeer> peer_;
  Recorder rec_;
  std::unique_ptr<Manager> client_;
};

}  // namespace sio::test
