/*
 * Checks that coins move only in ways the ledger can account for. Balances change through start
 * grants, operator grants, escrow, settlement and voids, and most tests end by checking the books
 * as a whole. A match first takes both bets into a pot, then closes once, by a win, a tie or a
 * void. Raw SQL is used to count rows and to damage the data on purpose, so the checks do not
 * depend only on what the store reports.
 */
#include <gtest/gtest.h>

#include "StoreFixture.hpp"

namespace server::test {
namespace {

class LedgerTest : public StoreContract {};

TEST_P(LedgerTest, NewAccountStartsWithOneStartGrantRow) {
  const User ann = Guest("dev-ann");
  EXPECT_EQ(ann.coins, 5000);
  // The starting coins are themselves a ledger row, so a balance equals the sum of its rows from
  // the first moment.
  EXPECT_EQ(RawInt("SELECT COUNT(*) FROM ledger WHERE user_id = " + std::to_string(ann.id)), 1);
  EXPECT_EQ(RawInt("SELECT delta FROM ledger WHERE reason = 'start' AND user_id = " + std::to_string(ann.id)), 5000);
  // Signing in again finds the account and pays nothing more.
  EXPECT_EQ(Guest("dev-ann").coins, 5000);
  EXPECT_EQ(RawInt("SELECT COUNT(*) FROM ledger WHERE user_id = " + std::to_string(ann.id)), 1);
  ExpectLedgerSound();
}

TEST_P(LedgerTest, GrantReferenceIsUniquePerUserAndNeverGoesBelowZero) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob");
  EXPECT_EQ(store_->Grant(ann.id, 300, "support case", "case-1").status, GrantStatus::Ok);
  // The same reference again pays nothing, for this user; another user may carry it.
  const GrantResult again = store_->Grant(ann.id, 300, "support case", "case-1");
  // Duplicate is reported apart from Ok but still carries the current balance, so a caller that
  // repeats a request learns where the account stands.
  EXPECT_EQ(again.status, GrantStatus::Duplicate);
  EXPECT_EQ(again.coins, 5300);
  EXPECT_EQ(store_->Grant(bob.id, 300, "support case", "case-1").status, GrantStatus::Ok);
  // A correction may take coins, never more than there are.
  const GrantResult tooMuch = store_->Grant(ann.id, -5301, "correction", "case-2");
  EXPECT_EQ(tooMuch.status, GrantStatus::WouldGoNegative);
  EXPECT_EQ(Coins(ann.id), 5300);
  // The refused attempt did not use up "case-2", so the same reference works here. Taking exactly
  // 5300 is allowed and leaves 0.
  EXPECT_EQ(store_->Grant(ann.id, -5300, "correction", "case-2").coins, 0);
  // Without a reference each grant gets its own.
  const GrantResult first = store_->Grant(bob.id, 1, "gift", "");
  const GrantResult second = store_->Grant(bob.id, 1, "gift", "");
  EXPECT_EQ(first.status, GrantStatus::Ok);
  EXPECT_EQ(second.status, GrantStatus::Ok);
  EXPECT_NE(first.reference, second.reference);
  // 5000 at the start, 300 from the case and two gifts of 1.
  EXPECT_EQ(Coins(bob.id), 5302);
  // The operator's view: newest first, with the notes.
  const std::vector<LedgerEntry> recent = store_->RecentLedger(bob.id, 2);
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[0].reference, second.reference);
  EXPECT_EQ(recent[0].note, "gift");
  EXPECT_EQ(recent[0].reason, "admin");
  // Bob has only four rows, so a limit of 10 returns his whole history, and the oldest row is the
  // start grant.
  EXPECT_EQ(store_->RecentLedger(bob.id, 10).back().reason, "start");
  ExpectLedgerSound();
}

TEST_P(LedgerTest, GrantRefusesBadRequests) {
  const User ann = Guest("dev-ann");
  struct Case {
    AccountId user;
    std::int64_t amount;
    std::string note;
    std::string reference;
    GrantStatus expected;
  };
  // The note is required, at most 200 characters and without control characters; the reference may
  // be empty but follows the same rules on characters. The last row asks for kMaxCoins on top of
  // the 5000 already held.
  const Case cases[] = {
      {ann.id, 0, "nothing", "", GrantStatus::BadRequest},
      {ann.id, 10, "", "", GrantStatus::BadRequest},
      {ann.id, 10, "bad\nnote", "", GrantStatus::BadRequest},
      {ann.id, 10, std::string(201, 'x'), "", GrantStatus::BadRequest},
      {ann.id, 10, "note", "ref\x01", GrantStatus::BadRequest},
      {ann.id, 10, "note", "\xff", GrantStatus::BadRequest},
      {ann.id + 1000, 10, "note", "", GrantStatus::UnknownUser},
      {ann.id, kMaxCoins, "note", "", GrantStatus::TooLarge},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store_->Grant(c.user, c.amount, c.note, c.reference).status, c.expected) << c.note << " " << c.amount;
  }
  // None of the refused grants may have changed the balance.
  EXPECT_EQ(Coins(ann.id), 5000);
  ExpectLedgerSound();
}

TEST_P(LedgerTest, EscrowMovesBothBetsOrNothing) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob");
  // A negative grant leaves bob with less than the first bet, so his is the seat that fails.
  ASSERT_EQ(store_->Grant(bob.id, -4950, "drain", "d").status, GrantStatus::Ok);  // bob keeps 50
  const std::int64_t rowsBefore = RawInt("SELECT COUNT(*) FROM ledger");

  const EscrowReceipt refused = store_->Escrow(MatchStake{"m1", 100, {ann.id, bob.id}, 10});
  EXPECT_EQ(refused.status, EscrowStatus::CannotPay);
  // The seat is the index in the stake's list of players, so 1 is bob, who has 50 for a bet of
  // 100.
  EXPECT_EQ(refused.seat, 1);
  // Nothing of it stays: ann's bet was taken first and went back with the rollback.
  EXPECT_EQ(Coins(ann.id), 5000);
  EXPECT_EQ(Coins(bob.id), 50);
  // The rows are counted in the table because balances alone would look right even if a bet and
  // its return had both been written.
  EXPECT_EQ(RawInt("SELECT COUNT(*) FROM ledger"), rowsBefore);
  EXPECT_EQ(RawInt("SELECT COUNT(*) FROM matches"), 0);

  const EscrowReceipt ok = store_->Escrow(MatchStake{"m2", 50, {ann.id, bob.id}, 10});
  ASSERT_EQ(ok.status, EscrowStatus::Ok);
  // Balances come back in seat order, not by id or amount. Betting the last 50 is allowed and
  // leaves bob at 0.
  EXPECT_EQ(ok.balances[0].user, ann.id);
  EXPECT_EQ(ok.balances[0].coins, 4950);
  EXPECT_EQ(ok.balances[1].coins, 0);
  // The pot is both bets, 2 x 50. While the match runs these coins are in no account, so the
  // ledger check counts them separately.
  EXPECT_EQ(store_->CheckLedger().heldInMatches, 100);
  // A match id is used once.
  EXPECT_EQ(store_->Escrow(MatchStake{"m2", 50, {ann.id, bob.id}, 10}).status, EscrowStatus::MatchExists);
  EXPECT_EQ(Coins(ann.id), 4950);
  ExpectLedgerSound();
}

TEST_P(LedgerTest, EscrowRefusesBadStakes) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob");
  const User r1 = Robot("r1");
  const User r2 = Robot("r2");
  const AccountId house = store_->House().id;
  struct Case {
    MatchStake stake;
    EscrowStatus expected;
  };
  // Malformed stakes, a player seated twice, a cut above 100 percent, two robots or the house as a
  // player are bad requests. An unknown id and a bet one coin above the 5000 held have their own
  // statuses.
  const Case cases[] = {
      {{"bad id!", 100, {ann.id, bob.id}, 10}, EscrowStatus::BadRequest},
      {{"", 100, {ann.id, bob.id}, 10}, EscrowStatus::BadRequest},
      {{"m", 0, {ann.id, bob.id}, 10}, EscrowStatus::BadRequest},
      {{"m", -100, {ann.id, bob.id}, 10}, EscrowStatus::BadRequest},
      {{"m", 100, {ann.id, ann.id}, 10}, EscrowStatus::BadRequest},
      {{"m", 100, {ann.id, bob.id}, 101}, EscrowStatus::BadRequest},
      {{"m", 100, {r1.id, r2.id}, 10}, EscrowStatus::BadRequest},
      {{"m", 100, {ann.id, house}, 10}, EscrowStatus::BadRequest},
      {{"m", 100, {ann.id, 999999}, 10}, EscrowStatus::UnknownUser},
      {{"m", 5001, {ann.id, bob.id}, 10}, EscrowStatus::CannotPay},
  };
  // The cases share the match id "m", which works only because a refused escrow does not store the
  // match; otherwise a later case would get MatchExists.
  for (const Case& c : cases) {
    EXPECT_EQ(store_->Escrow(c.stake).status, c.expected) << c.stake.matchId << " " << c.stake.bet;
  }
  EXPECT_EQ(RawInt("SELECT COUNT(*) FROM matches"), 0);
  EXPECT_EQ(Coins(ann.id), 5000);
  ExpectLedgerSound();
}

TEST_P(LedgerTest, WinPaysPotLessRakeAndCountsTheResult) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob");
  const std::int64_t houseBefore = store_->House().coins;
  ASSERT_EQ(store_->Escrow(MatchStake{"m1", 100, {ann.id, bob.id}, 10}).status, EscrowStatus::Ok);

  const CloseResult won = store_->Settle(MatchSettlement{"m1", bob.id});
  ASSERT_EQ(won.status, CloseStatus::Ok);
  // The pot is 2 x 100 = 200 and the rake 10 percent of it, 20, so the winner gets 180. Bob ends
  // at 5000 - 100 + 180 = 5080, and the 20 goes to the house.
  EXPECT_EQ(won.winCoins, 180);
  EXPECT_EQ(won.balances[0].coins, 4900);
  EXPECT_EQ(won.balances[1].coins, 5080);
  EXPECT_EQ(store_->House().coins, houseBefore + 20);
  const User annAfter = *store_->FindUser(ann.id);
  const User bobAfter = *store_->FindUser(bob.id);
  EXPECT_EQ(annAfter.losses, 1);
  EXPECT_EQ(annAfter.wins, 0);
  EXPECT_EQ(bobAfter.wins, 1);

  // A retried settlement, or a void after it, moves nothing and tells what was paid.
  const CloseResult retry = store_->Settle(MatchSettlement{"m1", bob.id});
  // AlreadyClosed is the answer a caller gets when it repeats a settlement after losing the first
  // reply. It still carries the 180, and neither coins nor win counts move again.
  EXPECT_EQ(retry.status, CloseStatus::AlreadyClosed);
  EXPECT_EQ(retry.winCoins, 180);
  EXPECT_EQ(store_->Void("m1").status, CloseStatus::AlreadyClosed);
  EXPECT_EQ(Coins(bob.id), 5080);
  EXPECT_EQ(store_->FindUser(bob.id)->wins, 1);
  EXPECT_EQ(store_->CheckLedger().heldInMatches, 0);
  ExpectLedgerSound();
}

TEST_P(LedgerTest, TieRefundsBothAndVoidRefundsWithoutCounts) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob");
  ASSERT_EQ(store_->Escrow(MatchStake{"tie", 500, {ann.id, bob.id}, 10}).status, EscrowStatus::Ok);
  // A settlement without a winner is a tie. Both get the full 500 back, no rake is taken, and
  // winCoins is 0 because nobody won the pot.
  const CloseResult tie = store_->Settle(MatchSettlement{"tie", std::nullopt});
  ASSERT_EQ(tie.status, CloseStatus::Ok);
  EXPECT_EQ(tie.winCoins, 0);
  EXPECT_EQ(Coins(ann.id), 5000);
  EXPECT_EQ(store_->FindUser(ann.id)->ties, 1);
  EXPECT_EQ(store_->FindUser(bob.id)->ties, 1);

  ASSERT_EQ(store_->Escrow(MatchStake{"void", 1000, {ann.id, bob.id}, 10}).status, EscrowStatus::Ok);
  EXPECT_EQ(Coins(ann.id), 4000);
  const CloseResult voided = store_->Void("void");
  ASSERT_EQ(voided.status, CloseStatus::Ok);
  EXPECT_EQ(voided.balances[0].coins, 5000);
  EXPECT_EQ(voided.balances[1].coins, 5000);
  const User annAfter = *store_->FindUser(ann.id);
  // The sum is the one tie from before, so the void added nothing to any of the three counts.
  EXPECT_EQ(annAfter.wins + annAfter.losses + annAfter.ties, 1);
  // A void closes a match for good: naming a winner afterwards pays nothing.
  EXPECT_EQ(store_->Settle(MatchSettlement{"void", ann.id}).status, CloseStatus::AlreadyClosed);
  EXPECT_EQ(Coins(ann.id), 5000);
  EXPECT_EQ(store_->Void("nope").status, CloseStatus::UnknownMatch);
  EXPECT_EQ(store_->Settle(MatchSettlement{"nope", ann.id}).status, CloseStatus::UnknownMatch);
  ExpectLedgerSound();
}

TEST_P(LedgerTest, SettleRefusesAWinnerWhoIsNotASeat) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob");
  const User eve = Guest("dev-eve");
  ASSERT_EQ(store_->Escrow(MatchStake{"m1", 100, {ann.id, bob.id}, 10}).status, EscrowStatus::Ok);
  // The winner must be one of the two seats. A refusal leaves the match open and the pot
  // untouched, which the proper settlement afterwards depends on.
  EXPECT_EQ(store_->Settle(MatchSettlement{"m1", eve.id}).status, CloseStatus::BadRequest);
  EXPECT_EQ(Coins(eve.id), 5000);
  // The match still runs and can be settled properly.
  EXPECT_EQ(store_->Settle(MatchSettlement{"m1", ann.id}).winCoins, 180);
  ExpectLedgerSound();
}

// The house stands in for a robot's purse: it pays the robot's bet and receives its winnings,
// while wins and losses are still counted on the robot's own record.
TEST_P(LedgerTest, RobotSeatsArePaidThroughTheHouse) {
  const User ann = Guest("dev-ann");
  const User robot = Robot("r1");
  const std::int64_t house = store_->House().coins;

  ASSERT_EQ(store_->Escrow(MatchStake{"r-win", 100, {robot.id, ann.id}, 10}).status, EscrowStatus::Ok);
  // Only the robot's bet comes from the house; ann pays her own 100.
  EXPECT_EQ(store_->House().coins, house - 100);
  EXPECT_EQ(store_->Settle(MatchSettlement{"r-win", robot.id}).winCoins, 180);
  // The house got the pot back: the robot's win (180) and the rake (20).
  EXPECT_EQ(store_->House().coins, house + 100);
  EXPECT_EQ(Coins(ann.id), 4900);
  EXPECT_EQ(Coins(robot.id), 5000);  // the robot's own balance never moves
  // Settling again moves nothing, but the result still lists the seats, which shows that the robot
  // flag follows seat order: the robot is seat 0 here.
  const CloseResult closed = store_->Settle(MatchSettlement{"r-win", robot.id});
  EXPECT_TRUE(closed.balances[0].isRobot);
  EXPECT_FALSE(closed.balances[1].isRobot);
  EXPECT_EQ(store_->FindUser(robot.id)->wins, 1);

  ASSERT_EQ(store_->Escrow(MatchStake{"r-lose", 100, {ann.id, robot.id}, 10}).status, EscrowStatus::Ok);
  EXPECT_EQ(store_->Settle(MatchSettlement{"r-lose", ann.id}).winCoins, 180);
  EXPECT_EQ(Coins(ann.id), 4900 - 100 + 180);
  // The house enters this match at +100, pays the robot's bet of 100 and gets back only the rake
  // of 20, so it ends 20 above where the test began.
  EXPECT_EQ(store_->House().coins, house + 100 - 100 + 20);
  EXPECT_EQ(store_->FindUser(robot.id)->losses, 1);
  ExpectLedgerSound();
}

TEST_P(LedgerTest, AnEmptyHouseCannotSeatARobot) {
  // The house gets its coins when it is first created, and opening an existing store grants
  // nothing more. The setting therefore has to change before the data is wiped and the store
  // opened again.
  settings_.houseStartCoins = 50;
  Wipe();
  Reopen();
  const User ann = Guest("dev-ann");
  const User robot = Robot("r1");
  const EscrowReceipt result = store_->Escrow(MatchStake{"m", 100, {ann.id, robot.id}, 10});
  EXPECT_EQ(result.status, EscrowStatus::CannotPay);
  // Seat 1 is the robot: the house holds 50 and cannot cover its bet of 100. Ann's bet is not kept
  // either.
  EXPECT_EQ(result.seat, 1);
  EXPECT_EQ(Coins(ann.id), 5000);
  ExpectLedgerSound();
}

TEST_P(LedgerTest, CheckFindsBalancesThatDisagreeWithTheLedger) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob");
  ASSERT_EQ(store_->Escrow(MatchStake{"m1", 100, {ann.id, bob.id}, 10}).status, EscrowStatus::Ok);
  ExpectLedgerSound();
  // The store is closed while its tables are changed by hand, and the changes add no ledger rows,
  // so the check has something to find.
  store_.reset();
  // Bob's rows add up to 5000 - 100 = 4900, while his balance now says 4907.
  RawInt("UPDATE users SET coins = coins + 7 WHERE id = " + std::to_string(bob.id));
  // The two bets put 200 into the match, so a pot of 150 no longer agrees with the ledger.
  RawInt("UPDATE matches SET pot = 150 WHERE id = 'm1'");
  Reopen();
  const LedgerCheck check = store_->CheckLedger();
  EXPECT_FALSE(check.ok);
  // Each fault is reported on its own, and ann, whose balance was left alone, is not listed.
  ASSERT_EQ(check.mismatches.size(), 1u);
  EXPECT_EQ(check.mismatches[0].user, bob.id);
  EXPECT_EQ(check.mismatches[0].balance, 4907);
  EXPECT_EQ(check.mismatches[0].ledgerSum, 4900);
  ASSERT_EQ(check.unbalancedMatches.size(), 1u);
  EXPECT_EQ(check.unbalancedMatches[0], "m1");
}

TEST_P(LedgerTest, TheDatabaseItselfRefusesANegativeBalance) {
  const User ann = Guest("dev-ann");
  store_.reset();
  // Makes sure the row exists: an UPDATE that matches no row succeeds without testing any
  // constraint.
  EXPECT_EQ(RawInt("SELECT COUNT(*) FROM users WHERE id = " + std::to_string(ann.id)), 1);
  // This write does not pass through the store's own checks, so the refusal comes from the
  // database. Zero is the lowest balance it accepts, as the next line shows.
  EXPECT_TRUE(RawRefused("UPDATE users SET coins = -1 WHERE id = " + std::to_string(ann.id)));
  EXPECT_FALSE(RawRefused("UPDATE users SET coins = 0 WHERE id = " + std::to_string(ann.id)));
}

SOS_STORE_CONTRACT(LedgerTest);

}  // namespace
}  // namespace server::test
