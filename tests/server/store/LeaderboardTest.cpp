/*
 * Checks the leaderboard page: the ten richest people, plus the asking player's own line and rank.
 * Balances are set up through grants and a settled match, then the page is read for different ids.
 * Equal balances are ordered by account age, and robots and the house are left out of both the
 * list and the ranks.
 */
#include <gtest/gtest.h>

#include "StoreFixture.hpp"

namespace server::test {
namespace {

class LeaderboardTest : public StoreContract {};

TEST_P(LeaderboardTest, BestTenPeopleByCoinsEarlierAccountFirstOnTies) {
  // Twelve people; coins set by grants so several share a balance.
  const std::int64_t extra[] = {0, 700, 300, 700, 0, 1500, 300, 50, 700, 0, 2000, 10};
  std::vector<User> people;
  // Accounts are made in index order, so a lower index means an earlier account and wins a tie.
  for (std::size_t i = 0; i < std::size(extra); ++i) {
    people.push_back(Guest("dev-" + std::to_string(i), "P" + std::to_string(i), "1"));
    // Grant refuses an amount of 0 as a bad request, so those people just keep their starting
    // 5000.
    if (extra[i] != 0) {
      ASSERT_EQ(store_->Grant(people[i].id, extra[i], "seed", "").status, GrantStatus::Ok);
    }
  }
  // Robots and the house never show, however rich.
  const User robot = Robot("r1");
  (void)robot;

  const LeaderboardPage board = store_->GetLeaderboard(people[4].id);
  ASSERT_TRUE(board.ok);
  std::vector<std::string> names;
  for (const BoardEntry& e : board.top) {
    names.push_back(e.name);
  }
  // The balances in order are 7000, 6500, three times 5700, twice 5300, 5050, 5010 and 5000.
  const std::vector<std::string> expected{"P10", "P5", "P1", "P3", "P8", "P2", "P6", "P7", "P11", "P0"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(board.top[0].coins, 7000);
  // P4 ties with P0 and P9 at 5000, after P0 (earlier) and before P9.
  ASSERT_TRUE(board.user.has_value());
  EXPECT_EQ(board.user->name, "P4");
  EXPECT_EQ(board.rank, 11);
  // Ranks go on past the ten lines shown: P9 is the last of the three at 5000, so 12th.
  EXPECT_EQ(store_->GetLeaderboard(people[9].id).rank, 12);
  EXPECT_EQ(store_->GetLeaderboard(people[10].id).rank, 1);
  EXPECT_EQ(store_->GetLeaderboard(people[0].id).rank, 10);
}

TEST_P(LeaderboardTest, RankFollowsTheBalance) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob");
  EXPECT_EQ(store_->GetLeaderboard(bob.id).rank, 2);
  // Both start level and ann leads by age. The match leaves bob 5080 and ann 4900, so they swap
  // places.
  ASSERT_EQ(store_->Escrow(MatchStake{"m1", 100, {ann.id, bob.id}, 10}).status, EscrowStatus::Ok);
  ASSERT_EQ(store_->Settle(MatchSettlement{"m1", bob.id}).status, CloseStatus::Ok);
  EXPECT_EQ(store_->GetLeaderboard(bob.id).rank, 1);
  EXPECT_EQ(store_->GetLeaderboard(ann.id).rank, 2);
}

TEST_P(LeaderboardTest, UnknownIdsAndRobotsGetTheListWithoutAnOwnLine) {
  Guest("dev-ann");
  const User robot = Robot("r1");
  for (AccountId id : {AccountId{424242}, robot.id, store_->House().id}) {
    const LeaderboardPage board = store_->GetLeaderboard(id);
    EXPECT_TRUE(board.ok);
    EXPECT_EQ(board.top.size(), 1u);
    EXPECT_FALSE(board.user.has_value());
    // Rank 0 means no place on the board, since real ranks start at 1.
    EXPECT_EQ(board.rank, 0);
  }
}

SOS_STORE_CONTRACT(LeaderboardTest);

}  // namespace
}  // namespace server::test
