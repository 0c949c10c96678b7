// The reads players repeat, through the services the game server calls: the leaderboard's top rows
// read once per interval for everyone, a user's own line, rank and account kept until a write of
// theirs lands, and reads past a full store queue answered as an outage while coins still move.

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "FaultyStore.hpp"
#include "StoreFixture.hpp"
#include "server/store/StoreWorker.hpp"
#include "server/wiring/StoreServices.hpp"

namespace server::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

class AccountCacheTest : public StoreFixture {
 protected:
  void TearDown() override {
    services_.reset();
    worker_.reset();
    StoreFixture::TearDown();
  }

  void Start() {
    worker_ = std::make_unique<StoreWorker>(std::make_unique<FaultyStore>(std::move(store_), down_, reads_), io_);
    worker_->SetLog([](std::string_view) {});
    services_ = std::make_unique<StoreServices>(*worker_, "secret");
    services_->Cache().Configure(AccountCacheSettings{1s, 5s});
    services_->Cache().SetClock([this] { return now_; });
  }

  // Runs the game thread until `count` answers are in (with a deadline).
  void Until(const int& answered, int count) {
    io_.restart();
    auto guard = boost::asio::make_work_guard(io_);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (answered < count && std::chrono::steady_clock::now() < deadline) io_.run_one_until(deadline);
    ASSERT_EQ(answered, count);
  }

  // "LBR" data for each id, asked all at once; null for an answer that failed.
  std::vector<Json> Boards(const std::vector<std::string>& ids) {
    std::vector<Json> out(ids.size());
    int answered = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      services_->Leaderboard(ids[i], [&, i](std::optional<Json> data) {
        out[i] = data.value_or(Json());
        ++answered;
      });
    }
    Until(answered, static_cast<int>(ids.size()));
    return out;
  }

  Json Profile(const std::string& id) {
    Json out;
    int answered = 0;
    services_->Profile(id, [&](std::optional<Json> data) {
      out = data.value_or(Json());
      ++answered;
    });
    Until(answered, 1);
    return out;
  }

  int StoreReads() const { return reads_->leaderboards.load() + reads_->users.load(); }

  boost::asio::io_context io_;
  std::chrono::steady_clock::time_point now_{};
  std::shared_ptr<std::atomic<bool>> down_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<FaultyStore::Reads> reads_ = std::make_shared<FaultyStore::Reads>();
  std::unique_ptr<StoreWorker> worker_;
  std::unique_ptr<StoreServices> services_;
};

TEST_F(AccountCacheTest, ManyAskingInOneIntervalMakeOneReadEachAndTheTopRowsOnePerInterval) {
  std::vector<std::string> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(AccountIdText(Guest("dev-" + std::to_string(i)).id));
  Start();
  std::vector<std::string> asks;
  for (int round = 0; round < 25; ++round) asks.insert(asks.end(), ids.begin(), ids.end());

  // 100 at once: one store read per user, the rest wait for it.
  const std::vector<Json> first = Boards(asks);
  EXPECT_EQ(reads_->leaderboards.load(), 4);
  for (std::size_t i = 0; i < asks.size(); ++i) {
    ASSERT_TRUE(first[i].is_object()) << i;
    EXPECT_EQ(first[i]["user"]["_id"], asks[i]);
    EXPECT_EQ(first[i]["top10"].size(), 4u);
  }
  // Within the interval, from memory.
  now_ += 900ms;
  EXPECT_EQ(Boards(asks), first);
  EXPECT_EQ(reads_->leaderboards.load(), 4);
  // The top rows are read again once for everyone; the users' own lines are still recent.
  now_ += 200ms;
  EXPECT_EQ(Boards(asks), first);
  EXPECT_EQ(reads_->leaderboards.load(), 5);
  // Past the account lifetime each user's own line is read again.
  now_ += 5s;
  Boards(asks);
  EXPECT_EQ(reads_->leaderboards.load(), 9);
  StoreFigures figures = services_->StoreCounters();
  EXPECT_EQ(figures.readsShared, 400u - 9u);
  EXPECT_EQ(figures.readsRefused, 0u);
}

TEST_F(AccountCacheTest, AUsersOwnWriteShowsAtOnceInTheirLineRankProfileAndTheTopRows) {
  const User ann = Guest("dev-ann", "Ann");
  const User bob = Guest("dev-bob", "Bob");
  const std::string annId = AccountIdText(ann.id);
  const std::string bobId = AccountIdText(bob.id);
  Start();
  const std::vector<Json> before = Boards({annId, bobId});
  EXPECT_EQ(before[0]["rank"], 1);
  EXPECT_EQ(before[1]["rank"], 2);
  EXPECT_EQ(Profile(bobId)["userInfo"]["coins"], 5000);
  const int readsBefore = StoreReads();

  // Bob is paid: within the same interval his line, his rank, the top rows and his profile show it.
  int answered = 0;
  services_->Grant(bobId, 700, "prize", "", [&](Json) { ++answered; });
  Until(answered, 1);
  const std::vector<Json> after = Boards({bobId, annId});
  EXPECT_EQ(after[0]["user"]["coins"], 5700);
  EXPECT_EQ(after[0]["rank"], 1);
  EXPECT_EQ(after[0]["top10"][0]["_id"], bobId);
  EXPECT_EQ(after[0]["top10"][0]["coins"], 5700);
  EXPECT_EQ(after[1]["top10"], after[0]["top10"]) << "the rows everyone sees";
  EXPECT_EQ(Profile(bobId)["userInfo"]["coins"], 5700);
  // Bob's line, his profile and the shared rows were read again; Ann's line came from memory (her
  // rank may be an account lifetime late: her own writes refresh it).
  EXPECT_EQ(StoreReads() - readsBefore, 3);
  EXPECT_EQ(after[1]["user"]["coins"], 5000);

  // A bet and its settlement refresh both seats.
  answered = 0;
  services_->Escrow("m1", 100, {annId, bobId}, 10, [&](EscrowOutcome outcome) {
    EXPECT_TRUE(outcome.ok);
    ++answered;
  });
  Until(answered, 1);
  EXPECT_EQ(Profile(annId)["userInfo"]["coins"], 4900);
  services_->Settle("m1", annId, [&](CloseOutcome outcome) {
    EXPECT_TRUE(outcome.ok);
    ++answered;
  });
  Until(answered, 2);
  EXPECT_EQ(Boards({annId})[0]["user"]["coins"], 5080);
  EXPECT_EQ(Profile(bobId)["userInfo"]["result"]["lose"], 1);
}

TEST_F(AccountCacheTest, ReadsPastAFullStoreQueueAreAnsweredAsAnOutageAndCoinsStillMove) {
  const User ann = Guest("dev-ann", "Ann");
  const User bob = Guest("dev-bob", "Bob");
  const std::string annId = AccountIdText(ann.id);
  const std::string bobId = AccountIdText(bob.id);
  Start();
  worker_->SetReadLimit(1);
  // Holds the store's thread so that what follows queues up.
  std::promise<void> entered;
  std::promise<void> open;
  worker_->Post<int>([&](Store&) {
    entered.set_value();
    open.get_future().wait();
    return 0;
  }, {});
  entered.get_future().wait();

  std::vector<std::string> answers;
  int answered = 0;
  services_->Leaderboard(annId, [&](std::optional<Json> data) {
    answers.push_back(data ? "LB ann" : "LB ann failed");
    ++answered;
  });
  services_->Leaderboard(annId, [&](std::optional<Json> data) {
    answers.push_back(data ? "LB ann again" : "LB ann again failed");
    ++answered;
  });
  services_->Profile(bobId, [&](std::optional<Json> data) {
    answers.push_back(data ? "DUP bob" : "DUP bob failed");
    ++answered;
  });
  services_->Balance(bobId, [&](std::optional<std::int64_t> coins) {
    answers.push_back(coins ? "balance bob" : "balance bob failed");
    ++answered;
  });
  services_->Escrow("m1", 100, {annId, bobId}, 10, [&](EscrowOutcome outcome) {
    answers.push_back(outcome.ok ? "escrow" : "escrow failed");
    ++answered;
  });
  open.set_value();
  Until(answered, 5);
  // The second ann shares the first one's read; Bob's account read found the lane full (one read
  // for DUP and the balance, which share it).
  EXPECT_EQ(answers, (std::vector<std::string>{"DUP bob failed", "balance bob failed", "escrow", "LB ann",
                                               "LB ann again"}));
  EXPECT_EQ(services_->StoreCounters().readsRefused, 1u);
  // Nothing failed is kept: the next ask reads again.
  EXPECT_EQ(Profile(bobId)["userInfo"]["coins"], 4900);
}

}  // namespace
}  // namespace server::test
