/*
 * Checks that a turn timer drives the fill of a ring image as the time left divided by the length
 * of the turn. The tests start or stop the timer, let game time pass through the runner and read
 * the fill back.
 */
#include "game/board/Timer.hpp"

#include <gtest/gtest.h>

#include "BoardWorld.hpp"
#include "engine/ui/Image.hpp"

namespace game::test {
namespace {

class TimerTest : public ::testing::Test {
 protected:
  // The ring gets its Filled image before the timer, then one frame runs so that the tests begin
  // with components that have already been stepped.
  void SetUp() override {
    ring = world.Scene().CreateObject("RedAnim");
    auto* image = ring->AddComponent<engine::Image>();
    image->type = engine::Image::Type::Filled;
    timer = ring->AddComponent<Timer>();
    world.runner->Step();
  }
  float Fill() const { return timer->Fill(); }

  BoardWorld world;
  engine::Ref<engine::GameObject> ring;
  engine::Ref<Timer> timer;
};

TEST_F(TimerTest, RingIsEmptyUntilATurnStarts) { EXPECT_FLOAT_EQ(Fill(), 0.f); }

TEST_F(TimerTest, FillFollowsTheTimeLeftAndStopsAtTheEnd) {
  constexpr float t = 10.f;
  timer->StartTimer(t);
  EXPECT_FLOAT_EQ(Fill(), 1.f);
  EXPECT_FLOAT_EQ(timer->startTime, t);
  EXPECT_FLOAT_EQ(timer->timeLeft, t);

  world.runner->Advance(t / 2);
  EXPECT_NEAR(Fill(), 0.5f, 0.01f);
  EXPECT_NEAR(timer->timeLeft, t / 2, 0.02f);

  // The extra 0.05 s carries the timer past its end. The fill then stays at its last small value
  // and is not set to 0, unlike after StopTimer.
  world.runner->Advance(t / 2 + 0.05);
  EXPECT_LE(timer->timeLeft, 0.f);
  const float last = Fill();
  EXPECT_LT(last, 0.01f);  // the last fill before the time ran out
  world.runner->Advance(1.0);
  EXPECT_FLOAT_EQ(Fill(), last);
}

TEST_F(TimerTest, StopEmptiesTheRingAtOnce) {
  timer->StartTimer(8.f);
  world.runner->Advance(2.0);
  timer->StopTimer();
  EXPECT_FLOAT_EQ(Fill(), 0.f);
  EXPECT_FLOAT_EQ(timer->timeLeft, 0.f);
  world.runner->Advance(1.0);
  EXPECT_FLOAT_EQ(Fill(), 0.f);
}

// With 4 s from the field and 1 s gone, the fill is 3 / 4 = 0.75.
TEST_F(TimerTest, TurnLengthFieldStandsInWithoutAnArgument) {
  timer->turnLength = 4.f;
  timer->StartTimer();
  world.runner->Advance(1.0);
  EXPECT_NEAR(Fill(), 0.75f, 0.01f);
}

// StartTimer is called before the object has been active for a frame, so later activation must not
// reset the turn. One frame of a 6 s turn costs less than 1 % of the fill.
TEST_F(TimerTest, ARingStartedWhileHiddenKeepsItsTurnWhenShown) {
  engine::Ref<engine::GameObject> hidden = world.Scene().CreateObject("GreenAnim");
  hidden->SetActive(false);
  hidden->AddComponent<engine::Image>();
  Timer* late = hidden->AddComponent<Timer>();
  late->StartTimer(6.f);
  hidden->SetActive(true);
  world.runner->Step();
  EXPECT_GT(late->Fill(), 0.99f);
}

// A length of 0 must not end up as 0 / 0, because a NaN fill would fail this comparison.
TEST_F(TimerTest, ATurnWithoutLengthLeavesTheRingEmpty) {
  timer->StartTimer(0.f);
  world.runner->Advance(0.5);
  EXPECT_FLOAT_EQ(Fill(), 0.f);
}

}  // namespace
}  // namespace game::test
