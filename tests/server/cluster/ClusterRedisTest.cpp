// The cluster's Redis parts against a real redis-server: the client's order, deadlines and
// reconnects, and the shared waiting rooms seen from two nodes at once.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "TwoNodes.hpp"
#include "server/core/ServerConfig.hpp"
#include "support/IoWait.hpp"
#include "support/LoopbackPort.hpp"

namespace {

using namespace clustertest;

TEST(RedisAddressTest, ReadsTheFormsAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
    int database;
  };
  const Case cases[] = {
      {"redis://10.0.0.5:6380/2", true, "10.0.0.5", 6380, 2},
      {"redis://cache.local:6379", true, "cache.local", 6379, 0},
      {"127.0.0.1:7000", true, "127.0.0.1", 7000, 0},
      {"redis://only-host", true, "only-host", 6379, 0},
      {"redis://:6379", false, "", 0, 0},
      {"redis://host:0", false, "", 0, 0},
      {"redis://host:70000", false, "", 0, 0},
      {"redis://host:12ab", false, "", 0, 0},
      {"redis://host:6379/x", false, "", 0, 0},
      {"", false, "", 0, 0},
      {"redis://:s3cret@10.0.0.5:6380", true, "10.0.0.5", 6380, 0},
      {"redis://game:s3cret@cache:6379/1", true, "cache", 6379, 1},
      {"redis://@cache:6379", false, "", 0, 0},
  };
  for (const Case& c : cases) {
    const auto address = server::ParseRedisAddress(c.text);
    ASSERT_EQ(address.has_value(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(address->host, c.host) << c.text;
    EXPECT_EQ(address->port, c.port) << c.text;
    EXPECT_EQ(address->database, c.database) << c.text;
  }
}

TEST(RedisAddressTest, KeepsTheCredentialsAndNeverShowsThePassword) {
  const auto address = server::ParseRedisAddress("redis://game:s3cret@cache:6379/1");
  ASSERT_TRUE(address);
  EXPECT_EQ(address->user, "game");
  EXPECT_EQ(address->password, "s3cret");
  const std::pair<const char*, const char*> masks[] = {
      {"redis://game:s3cret@cache:6379/1", "redis://game:***@cache:6379/1"},
      {"redis://:s3cret@cache:6379", "redis://:***@cache:6379"},
      {"redis://s3cret@cache", "redis://***@cache"},
      {"redis://cache:6379", "redis://cache:6379"},
  };
  for (const auto& [url, shown] : masks) EXPECT_EQ(server::MaskRedisUrl(url), shown) << url;
}


TEST_F(RedisClientTest, RepliesComeBackInOrderOnTheGameThread) {
  auto client = Client(redis_.Port());
  std::vector<long long> seen;
  bool offThread = false;
  const auto gameThread = std::this_thread::get_id();
  for (int i = 0; i < 600; ++i) {
    client->Command({"INCR", "counter"}, [&](RedisReply reply) {
      offThread = offThread || std::this_thread::get_id() != gameThread;
      seen.push_back(reply.IsInteger() ? reply.integer : -1);
    });
  }
  ASSERT_TRUE(sos::test::RunUntil(io_, [&] { return seen.size() == 600; }, 10s));
  EXPECT_FALSE(offThread);
  for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], static_cast<long long>(i + 1)) << "reply " << i;
  // An error reply is an answer, not an outage.
  const RedisReply wrong = client->Call({"LPUSH", "counter", "x"});
  EXPECT_TRUE(wrong.Failed());
  EXPECT_NE(wrong.text.find("WRONGTYPE"), std::string::npos) << wrong.text;
  EXPECT_TRUE(client->Available());
}

TEST_F(RedisClientTest, AServerThatNeverAnswersFailsTheCommandAtItsDeadline) {
  // Accepts connections (the kernel does, from the backlog) and never says a word.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(silent, 8), 0);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  auto client = Client(ntohs(address.sin_port), 300ms);
  std::optional<RedisReply> reply;
  client->Command({"PING"}, [&](RedisReply r) { reply = std::move(r); });
  ASSERT_TRUE(sos::test::RunUntil(io_, [&] { return reply.has_value(); }, 5s)) << "no answer past the deadline";
  EXPECT_TRUE(reply->Failed());
  EXPECT_FALSE(client->Available());
  ASSERT_EQ(logged_.size(), 1u) << "the outage is logged once";
  client.reset();
  ::close(silent);
}

TEST_F(RedisClientTest, NoServerFailsEveryCommandAndTheFirstAfterItComesBackWorks) {
  const std::uint16_t port = sos::test::FreeLoopbackPort();
  auto client = Client(port);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(client->Call({"PING"}).Failed());
  EXPECT_EQ(logged_.size(), 1u) << "one line per outage, not per command";
  sos::test::RedisInstance later(root_.Path() / "later", port);
  ASSERT_TRUE(later.WaitReady(10s)) << later.Error();
  const RedisReply pong = client->Call({"PING"});
  EXPECT_EQ(pong.kind, RedisReply::Kind::Status);
  EXPECT_EQ(pong.text, "PONG");
  ASSERT_EQ(logged_.size(), 2u);
  EXPECT_EQ(logged_.back(), "redis working again");
}

TEST_F(RedisClientTest, APasswordProtectedRedisAnswersOnlyWithThePassword) {
  const std::uint16_t port = sos::test::FreeLoopbackPort();
  sos::test::RedisInstance guarded(root_.Path() / "guarded", port, "s3cret");
  ASSERT_TRUE(guarded.WaitReady(10s)) << guarded.Error();
  auto client = [&](const std::string& url) {
    auto address = server::ParseRedisAddress(url);
    return std::make_unique<RedisClient>(*address, 1000ms, [this](std::function<void()> fn) {
      boost::asio::post(io_, std::move(fn));
    });
  };
  const std::string base = "127.0.0.1:" + std::to_string(port);
  EXPECT_TRUE(client("redis://" + base)->Call({"SET", "k", "v"}).Failed());
  auto wrong = client("redis://:nope@" + base);
  std::vector<std::string> lines;
  wrong->SetLog([&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_TRUE(wrong->Call({"SET", "k", "v"}).Failed());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find("nope"), std::string::npos) << "the password was logged";
  EXPECT_EQ(client("redis://:s3cret@" + base)->Call({"SET", "k", "v"}).text, "OK");
}

TEST_F(SharedQueueTest, PlayersJoiningOnTwoNodesAtOnceArePairedOnceEach) {
  constexpr int kPlayers = 60;
  for (int n = 0; n < kPlayers; ++n) (n % 2 == 0 ? a_ : b_)->queue.Join(Player(n), 100);
  ASSERT_TRUE(sos::test::RunUntil(io_, [&] { return Escrows() == kPlayers / 2; }, 10s)) << Escrows() << " escrows";
  std::map<std::string, int> seated;
  for (const Side* side : {a_.get(), b_.get()}) {
    for (const server::EscrowRequest& escrow : side->ports.escrows) {
      EXPECT_EQ(escrow.bet, 100);
      EXPECT_NE(escrow.stakes[0].user, escrow.stakes[1].user);
      for (const server::Stake& stake : escrow.stakes) ++seated[stake.user];
    }
  }
  EXPECT_EQ(seated.size(), static_cast<std::size_t>(kPlayers));
  for (const auto& [user, times] : seated) EXPECT_EQ(times, 1) << user << " paired " << times << " times";
  EXPECT_EQ(redis_.Ask("HLEN sos:tickets:100"), ":0\r\n");
}

TEST_F(SharedQueueTest, AUserWaitsOnceEvenWhenJoiningOnTwoNodes) {
  a_->queue.Join(Player(1), 100);
  b_->queue.Join(Player(1), 100);
  Settle();
  EXPECT_EQ(Escrows(), 0u) << "paired with itself";
  EXPECT_EQ(redis_.Ask("HLEN sos:tickets:100"), ":1\r\n");
  // The next player meets the one who waited, once.
  b_->queue.Join(Player(2), 100);
  ASSERT_TRUE(sos::test::RunUntil(io_, [&] { return Escrows() == 1; }, 5s));
  const server::EscrowRequest& escrow = b_->ports.escrows.at(0);
  EXPECT_EQ(escrow.stakes[0].user, "1");
  EXPECT_EQ(escrow.stakes[1].user, "2");
}

TEST_F(SharedQueueTest, LeavingTakesThePlayerOutOfTheSharedRoom) {
  a_->queue.Join(Player(1), 100);
  EXPECT_TRUE(a_->queue.Holds("1"));
  EXPECT_TRUE(a_->queue.Leave("1"));
  EXPECT_FALSE(a_->queue.Holds("1"));
  EXPECT_FALSE(a_->queue.Leave("1"));
  // Had the next player come between the join and the leave, the two would be paired and the
  // leave would follow the match (the referee's "seat" message tells the leaver's node where).
  Settle();
  b_->queue.Join(Player(2), 100);
  Settle();
  EXPECT_EQ(Escrows(), 0u) << "paired with a player who had left";
  EXPECT_EQ(redis_.Ask("HLEN sos:tickets:100"), ":1\r\n");
}

// Redis keeps the slow node's script past its deadline, dropping it or running it late.
TEST_F(SharedQueueTest, AJoinWhoseReplyComesPastTheDeadlineIsAskedAgainAndPairsOnce) {
  // Run late, the join took the waiting player out of the room: asked again, it pairs the two.
  int round = 0;
  for (const Late& c : LateCases()) {
    SlowSide slowSide(*this, "c");
    Side& slow = slowSide.side;
    const int waiter = 100 + 2 * round++;
    a_->queue.Join(Player(waiter), 100);
    Settle();
    c.slow(slow);
    slow.queue.Join(Player(waiter + 1), 100);
    ASSERT_TRUE(KeptLate(slowSide, c));
    Answered(slow, server::SharedQueue::kAttempts);
    EXPECT_EQ(slow.ports.escrows.size(), 1u) << c.name << ": paired " << slow.ports.escrows.size() << " times";
    if (slow.ports.escrows.size() != 1) continue;
    EXPECT_EQ(slow.ports.escrows[0].stakes[0].user, std::to_string(waiter)) << c.name;
    EXPECT_EQ(slow.ports.escrows[0].stakes[1].user, std::to_string(waiter + 1)) << c.name;
    EXPECT_EQ(Escrows(), 0u) << c.name;
    EXPECT_EQ(redis_.Ask("HLEN sos:tickets:100"), ":0\r\n") << c.name;
  }
}

TEST_F(SharedQueueTest, ATakeBackWhoseReplyComesPastTheDeadlineStillSeatsTheRobot) {
  // Run late, the take-back at the robot wait took the player out: asked again, it says so.
  int round = 0;
  for (const Late& c : LateCases()) {
    SlowSide slowSide(*this, "c");
    Side& slow = slowSide.side;
    const std::string waiter = std::to_string(200 + round++);
    slow.queue.Join(Player(std::stoi(waiter)), 100);
    Answered(slow, 1);
    c.slow(slow);
    timers_.Advance(server::Timers::Duration(10'000));
    ASSERT_TRUE(KeptLate(slowSide, c));
    Answered(slow, server::SharedQueue::kAttempts);
    EXPECT_EQ(slow.ports.escrows.size(), 1u) << c.name << ": the player still waits";
    if (slow.ports.escrows.size() != 1) continue;
    EXPECT_EQ(slow.ports.escrows[0].stakes[0].user, waiter) << c.name;
    EXPECT_FALSE(slow.queue.Holds(waiter)) << c.name;
    EXPECT_EQ(redis_.Ask("HLEN sos:tickets:100"), ":0\r\n") << c.name;
  }
}

TEST_F(SharedQueueTest, APurgeOfADeadNodesTicketsWhoseReplyIsLateIsSentAgain) {
  // A ticket of the dead node left in the room would pair the next live player with nobody.
  int round = 0;
  for (const Late& c : LateCases()) {
    SlowSide slowSide(*this, "c");
    Side& slow = slowSide.side;
    b_->queue.Join(Player(300 + round++), 100);
    Settle();
    ASSERT_EQ(redis_.Ask("HLEN sos:tickets:100"), ":1\r\n") << c.name;
    c.slow(slow);
    slow.queue.Purge("b", {100});
    ASSERT_TRUE(KeptLate(slowSide, c));
    Answered(slow, server::SharedQueue::kAttempts);
    EXPECT_EQ(redis_.Ask("HLEN sos:tickets:100"), ":0\r\n") << c.name << ": the dead node's ticket is left";
  }
}

TEST_F(SharedQueueTest, AnInboxReadWhoseReplyComesPastTheDeadlineLosesNoMessage) {
  // A message pushed by a slow script reaches the node's waiting read only once the script is
  // over, past the read's deadline: the node reads it again, and the next one after it.
  SlowSide slowSide(*this, "c");
  server::ClusterNode& node = slowSide.side.node;
  std::vector<std::string> got;
  node.Start([&](const nlohmann::ordered_json& message) { got.push_back(message.value("u", "")); }, nullptr, nullptr);
  const std::string inbox = server::ClusterNode::InboxKey("c");
  auto message = [](const char* user) {
    return nlohmann::ordered_json{{"t", "send"}, {"from", "b"}, {"u", user}}.dump();
  };
  ASSERT_TRUE(sos::test::RunUntil(
      io_, [&] { return redis_.Ask("INFO clients").find("blocked_clients:1") != std::string::npos; }, 5s))
      << "the node does not wait on its inbox";

  const auto pusher = Client(redis_.Port(), 5000ms);
  ASSERT_EQ(pusher->Call({"EVAL", kSpin, "1", inbox, "2000", message("1")}).integer, 1);
  ASSERT_TRUE(KeptLate(slowSide, Late{"read late", nullptr, [] {}}));
  ASSERT_FALSE(pusher->Call({"RPUSH", inbox, message("2")}).Failed());
  // The node reads again after a pause on the simulated clock.
  auto read = [&](auto done) {
    return sos::test::RunUntil(io_, [&] {
      timers_.Advance(server::Timers::Duration(200));
      return done();
    }, 5s);
  };
  ASSERT_TRUE(read([&] { return got.size() >= 2; })) << got.size() << " message(s) read";
  EXPECT_EQ(got, (std::vector<std::string>{"1", "2"}));
  // What was read is off the inbox once the next read is through.
  ASSERT_TRUE(read([&] { return redis_.Ask("LLEN " + inbox) == ":0\r\n"; }));
}

}  // namespace
