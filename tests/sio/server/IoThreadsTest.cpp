// The server with network I/O threads of its own: the application still sees one socket's events
// and close in order on its own thread, and what it emits leaves in order, gathered or not.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/asio/post.hpp>
#include <nlohmann/json.hpp>

#include "RawClient.hpp"
#include "ServerHarness.hpp"
#include "sio/server/IoPool.hpp"

namespace sio::test {
namespace {

ServerOptions WithIoThreads(std::size_t threads) {
  ServerOptions options;
  options.ioThreads = threads;
  return options;
}

// A bare client that has joined the root namespace (open packet and CONNECT answer received).
std::unique_ptr<RawClient> Joined(ServerHarness& h) {
  auto raw = std::make_unique<RawClient>(h.io);
  raw->Connect(h.Port());
  if (!h.RunUntil([&] { return raw->Frames().size() >= 1; })) return raw;
  raw->Send("40");
  h.RunUntil([&] { return raw->Frames().size() >= 2; });
  return raw;
}

std::string Numbered(const char* event, int i) { return "42[\"" + std::string(event) + "\"," + std::to_string(i) + "]"; }

// The numbers of `event` frames in the order the client got them.
std::vector<int> NumbersOf(const RawClient& raw, const std::string& event) {
  std::vector<int> numbers;
  const std::string prefix = "42[\"" + event + "\",";
  for (const auto& frame : raw.Frames())
    if (frame.data.rfind(prefix, 0) == 0) numbers.push_back(nlohmann::json::parse(frame.data.substr(2)).at(1).get<int>());
  return numbers;
}

std::vector<int> Range(int count) {
  std::vector<int> all;
  for (int i = 0; i < count; ++i) all.push_back(i);
  return all;
}

TEST(ServerIoThreads, EverySocketsEventsAndRepliesKeepTheirOrder) {
  constexpr int kClients = 6;
  constexpr int kEach = 100;
  for (std::size_t threads : {0u, 3u}) {
    SCOPED_TRACE("I/O threads: " + std::to_string(threads));
    ServerHarness h(WithIoThreads(threads));
    h.extra = [](ServerSocket& socket) {
      // Two replies per event, as the game answers a move to both players: they leave together.
      socket.On("n", [ref = socket.Ref()](const ServerSocket::Args& args) {
        ref.Emit("m", args);
        ref.Emit("k", args);
      });
    };
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int c = 0; c < kClients; ++c) clients.push_back(Joined(h));
    ASSERT_TRUE(h.RunUntil([&] { return h.sockets.size() == kClients; }));
    // All at once: the clients' frames interleave on the server's threads.
    for (int i = 0; i < kEach; ++i)
      for (auto& raw : clients) raw->Send(Numbered("n", i));
    // The open packet, the CONNECT answer and two replies per event.
    ASSERT_TRUE(h.RunUntil([&] {
      for (auto& raw : clients)
        if (raw->Frames().size() < 2 + 2 * kEach) return false;
      return true;
    }));
    for (int c = 0; c < kClients; ++c) {
      std::vector<int> seen;
      for (const auto& [event, args] : h.sockets[c].events) seen.push_back(args.at(0).get<int>());
      EXPECT_EQ(seen, Range(kEach)) << "socket " << c;
      EXPECT_EQ(NumbersOf(*clients[c], "m"), Range(kEach)) << "client " << c;
      EXPECT_EQ(NumbersOf(*clients[c], "k"), Range(kEach)) << "client " << c;
      // Each "m" is followed by its own "k" before the next "m".
      std::vector<std::string> order;
      for (const auto& frame : clients[c]->Frames())
        if (frame.data.rfind("42", 0) == 0) order.push_back(frame.data);
      ASSERT_EQ(order.size(), 2u * kEach);
      for (int i = 0; i < kEach; ++i) {
        EXPECT_EQ(order[2 * i], Numbered("m", i));
        EXPECT_EQ(order[2 * i + 1], Numbered("k", i));
      }
    }
  }
}

TEST(ServerIoThreads, DisconnectByTheApplicationIsReportedAtOnceAndFollowsWhatItEmitted) {
  for (std::size_t threads : {0u, 2u}) {
    SCOPED_TRACE("I/O threads: " + std::to_string(threads));
    ServerHarness h(WithIoThreads(threads));
    bool reportedInside = false;
    h.extra = [&](ServerSocket& socket) {
      socket.On("bye", [&, ref = socket.Ref()](const ServerSocket::Args&) {
        for (int i = 0; i < 50; ++i) ref.Emit("m", {i});
        ref.Disconnect();
        reportedInside = h.Last()->disconnectReason.has_value();
        ref.Emit("m", {99});  // gone: dropped
      });
    };
    auto raw = Joined(h);
    ASSERT_TRUE(h.RunUntil([&] { return h.Last() != nullptr; }));
    raw->Send(R"(42["bye"])");
    ASSERT_TRUE(h.RunUntil([&] { return raw->Closed(); }));
    EXPECT_TRUE(reportedInside);
    EXPECT_EQ(*h.Last()->disconnectReason, reason::kServerDisconnect);
    EXPECT_EQ(NumbersOf(*raw, "m"), Range(50));
    ASSERT_FALSE(raw->Frames().empty());
    EXPECT_EQ(raw->Frames().back().data, "41");
  }
}

TEST(ServerIoThreads, EmitsRacingThePeersCloseEndEachSocketOnceAndTheServerGoesOn) {
  ServerHarness h(WithIoThreads(2));
  int disconnects = 0;
  h.extra = [&](ServerSocket& socket) {
    socket.OnDisconnect([&](const std::string&) { ++disconnects; });
    socket.On("burst", [ref = socket.Ref()](const ServerSocket::Args&) {
      for (int i = 0; i < 200; ++i) ref.Emit("m", {i, std::string(1000, 'x')});
    });
  };
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    auto raw = Joined(h);
    // The burst is emitted while the connection goes: the app's frames meet a closing session.
    raw->Send(R"(42["burst"])");
    raw->Send(R"(42["burst"])");
    raw->Send("1");  // Engine.IO close
    ASSERT_TRUE(h.RunUntil([&] { return disconnects == round + 1; })) << "round " << round;
  }
  auto last = Joined(h);
  ASSERT_EQ(last->Frames().size(), 2u);
  EXPECT_EQ(last->Frames()[1].data.rfind("40{", 0), 0u) << last->Frames()[1].data;
  h.RunFor(std::chrono::milliseconds(50));
  EXPECT_EQ(disconnects, kRounds);
}

TEST(ServerIoThreads, StopReportsEverySocketBeforeItReturnsAndClosesEveryConnection) {
  ServerHarness h(WithIoThreads(3));
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int c = 0; c < 4; ++c) clients.push_back(Joined(h));
  ASSERT_TRUE(h.RunUntil([&] { return h.sockets.size() == 4; }));
  h.server->Stop();
  for (const auto& seen : h.sockets) {
    ASSERT_TRUE(seen.disconnectReason);
    EXPECT_EQ(*seen.disconnectReason, reason::kServerShutdown);
  }
  ASSERT_TRUE(h.RunUntil([&] {
    for (auto& raw : clients)
      if (!raw->Closed()) return false;
    return true;
  }));
  h.server.reset();
}

// An I/O thread's last net: a handler that throws there is reported and the thread goes on with
// the handlers queued behind it (the connection it served is the one to pay, never the process).
TEST(ServerIoThreads, AThrowingHandlerOnAnIoThreadCostsOnlyItself) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> reports;
  std::vector<std::size_t> ran;
  {
    srv::IoPool pool(2, [&](const std::string& line) {
      std::lock_guard lock(mutex);
      reports.push_back(line);
      changed.notify_all();
    });
    for (std::size_t lane = 0; lane < pool.Size(); ++lane) {
      boost::asio::post(pool.Context(lane), [] { throw std::out_of_range("a peer's value out of range"); });
      boost::asio::post(pool.Context(lane), [&, lane] {
        std::lock_guard lock(mutex);
        ran.push_back(lane);
        changed.notify_all();
      });
    }
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, kDeadline, [&] { return ran.size() == 2 && reports.size() == 2; }));
  }
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran, (std::vector<std::size_t>{0, 1}));
  for (const auto& line : reports) EXPECT_NE(line.find("threw: a peer's value out of range"), std::string::npos) << line;
}

}  // namespace
}  // namespace sio::test
