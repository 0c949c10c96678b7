/*
 * Covers video rewards on both backends: a credit pays coins and uses one of the user's slots in a
 * time window that starts with the first video. Event ids make credits idempotent, so a repeated
 * id reports the earlier credit and changes nothing. Time moves only through the fixture's clock,
 * which makes the countdowns exact.
 */
#include <gtest/gtest.h>

#include "StoreFixture.hpp"

namespace server::test {
namespace {

using namespace std::chrono_literals;
class VideoTest : public StoreContract {};

TEST_P(VideoTest, FivePerWindowThenACountdownToTheWindowsEnd) {
  const User ann = Guest("dev-ann");
  VideoState state = *store_->Video(ann.id);
  EXPECT_EQ(state.remaining, 5);
  EXPECT_EQ(state.coinsPerVideo, 50);
  EXPECT_EQ(state.secondsToNext, 0);

  // Videos fall at minutes 10 to 50. After the third, for example, the balance is 5150 and 2 slots
  // remain.
  for (int i = 1; i <= 5; ++i) {
    Advance(10min);
    const VideoCredit credit = store_->CreditVideo(ann.id, "ev-" + std::to_string(i));
    ASSERT_EQ(credit.status, VideoCreditStatus::Credited) << i;
    EXPECT_EQ(credit.coins, 5000 + 50 * i);
    EXPECT_EQ(credit.video.remaining, 5 - i);
  }
  // The window opened with the first video, 40 minutes ago.
  state = *store_->Video(ann.id);
  EXPECT_EQ(state.remaining, 0);
  // The window ends 3 hours after minute 10, so at minute 50 there are 2 h 20 min left, or 8400
  // seconds.
  EXPECT_EQ(state.secondsToNext, std::chrono::seconds(3h - 40min).count());
  // A refusal does not use up the event id: the same "ev-6" is credited once a new window can
  // open.
  EXPECT_EQ(store_->CreditVideo(ann.id, "ev-6").status, VideoCreditStatus::NoSlot);
  EXPECT_EQ(Coins(ann.id), 5250);

  Advance(3h - 40min - 1s);
  EXPECT_EQ(store_->Video(ann.id)->secondsToNext, 1);
  // The end is exclusive: at exactly 3 hours all five slots are back.
  Advance(1s);
  state = *store_->Video(ann.id);
  EXPECT_EQ(state.remaining, 5);
  EXPECT_EQ(state.secondsToNext, 0);
  // The next video opens a new window.
  const VideoCredit next = store_->CreditVideo(ann.id, "ev-6");
  EXPECT_EQ(next.status, VideoCreditStatus::Credited);
  EXPECT_EQ(next.video.remaining, 4);
  ExpectLedgerSound();
}

TEST_P(VideoTest, AReplayedEventPaysOnceEvenWithoutSlotsLeft) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob");
  EXPECT_EQ(store_->CreditVideo(ann.id, "ev-1").status, VideoCreditStatus::Credited);
  const VideoCredit replay = store_->CreditVideo(ann.id, "ev-1");
  EXPECT_EQ(replay.status, VideoCreditStatus::AlreadyCredited);
  // A replay answers with the current balance and slots, here one payment of 50 and one slot used.
  EXPECT_EQ(replay.coins, 5050);
  EXPECT_EQ(replay.video.remaining, 4);
  for (int i = 2; i <= 5; ++i) {
    ASSERT_EQ(store_->CreditVideo(ann.id, "ev-" + std::to_string(i)).status, VideoCreditStatus::Credited);
  }
  // With no slots left a known event still gets AlreadyCredited, not NoSlot.
  EXPECT_EQ(store_->CreditVideo(ann.id, "ev-3").status, VideoCreditStatus::AlreadyCredited);
  EXPECT_EQ(Coins(ann.id), 5250);
  // Slots are per user.
  EXPECT_EQ(store_->CreditVideo(bob.id, "ev-b").status, VideoCreditStatus::Credited);
  ExpectLedgerSound();
}

TEST_P(VideoTest, RefusesBadEventsAndNonPeople) {
  const User ann = Guest("dev-ann");
  EXPECT_EQ(store_->CreditVideo(ann.id, "").status, VideoCreditStatus::BadRequest);
  EXPECT_EQ(store_->CreditVideo(ann.id, "ev 1").status, VideoCreditStatus::BadRequest);
  EXPECT_EQ(store_->CreditVideo(ann.id, std::string(65, 'e')).status, VideoCreditStatus::BadRequest);
  EXPECT_EQ(store_->CreditVideo(999999, "ev-1").status, VideoCreditStatus::UnknownUser);
  // The house and robots are existing accounts, so they get BadRequest where an unknown id gets
  // UnknownUser.
  EXPECT_EQ(store_->CreditVideo(store_->House().id, "ev-1").status, VideoCreditStatus::BadRequest);
  EXPECT_EQ(store_->CreditVideo(Robot("r1").id, "ev-1").status, VideoCreditStatus::BadRequest);
  EXPECT_FALSE(store_->Video(999999).has_value());
  EXPECT_EQ(Coins(ann.id), 5000);
}

TEST_P(VideoTest, ConfiguredRules) {
  settings_.videosPerWindow = 2;
  settings_.videoWindow = 1h;
  settings_.videoCoins = 75;
  // Settings are handed over when a store opens, so the changed rules need a new one.
  Reopen();
  const User ann = Guest("dev-ann");
  EXPECT_EQ(store_->SignIn(SignInForm{"Guest", "dev-ann", "Ann", "3"}).video.remaining, 2);
  EXPECT_EQ(store_->CreditVideo(ann.id, "a").coins, 5075);
  // The clock has not moved since the first video, so the whole hour remains.
  EXPECT_EQ(store_->CreditVideo(ann.id, "b").video.secondsToNext, 3600);
  EXPECT_EQ(store_->CreditVideo(ann.id, "c").status, VideoCreditStatus::NoSlot);
  EXPECT_EQ(store_->SignIn(SignInForm{"Guest", "dev-ann", "Ann", "3"}).video.remaining, 0);
}

SOS_STORE_CONTRACT(VideoTest);

}  // namespace
}  // namespace server::test
