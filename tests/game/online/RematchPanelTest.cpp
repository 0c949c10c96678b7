// The rematch on the online result panel: the server's word about the offer ("RMR") read as
// strictly as the other records, and the button and note it shows; what the panel offers after
// each kind of match; the offer's countdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/game/OnlineWorld.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/ui/Button.hpp"
#include "game/online/RematchOffer.hpp"

namespace {

using game::RematchOffer;
using onlinetest::kWin;

const std::string kButton = kWin + "RematchButton";
const std::string kNote = kWin + "RematchNote";

// A won match against `them` (a person unless told), its result panel open.
class RematchPanelTest : public ::testing::Test {
 protected:
  // Each test starts from the home screen, where no match has been played yet.
  void SetUp() override { world.StartAtHome(); }

  // Plays a whole match by feeding the client the server's records in order: "PD" with both
  // players, "GST" with the timer, then "RST" with the result. It ends in an ASSERT, and a fatal
  // failure leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop
  // as well.
  void PlayAndEnd(bool robot = false, const char* type = "win") {
    world.Shell().myColor = "Red";
    world.Shell().WaitForOpponent();
    nlohmann::ordered_json them = onlinetest::Player(onlinetest::kThem, "Them", "9");
    // This flag alone separates the two kinds of match: the same records lead to "Rematch" against
    // a person and to "Play again" against a robot.
    them["is_robot"] = robot;
    nlohmann::ordered_json pd = {{"userInfo", onlinetest::Player(onlinetest::kMe, "Me", "4")},
                                 {"compInfo", them},
                                 {"tos", onlinetest::kMe},
                                 {"boardsize", 7}};
    world.Deliver("PD", pd.dump());
    world.Deliver("GST", R"({"timer":5})");
    // Runs 0.6 s beyond the 5 given as the timer, so the result arrives after that timer has run
    // out.
    world.Advance(5.6);
    // The type is spliced in between raw strings, so PlayAndEnd(false, "disconnect") ends the
    // record with "type":"disconnect"}.
    world.Deliver("RST", std::string(R"({"win":{"_id":"me-1","un":"Me","pp":"4","soscnt":"2"},)") +
                             R"("lose":{"_id":"them-2","un":"Them","pp":"9","soscnt":"1"},"wincoins":180,"type":")" +
                             type + "\"}");
    ASSERT_TRUE(world.Shown("GameOverCanvas/MultiplayerGameOverPanel"));
  }

  // The button object has to exist, as the result of Find is used unchecked; an object without a
  // Button component counts as not tappable.
  bool Tappable() {
    auto* button = world.Find(kButton)->GetComponent<engine::Button>();
    return button && button->IsInteractable();
  }
  // The tests read 0 as the middle of the panel and opposite signs as side by side.
  float X(const std::string& path) { return world.Find(path)->GetComponent<engine::RectTransform>()->AnchoredPosition().x; }
  // Searches every debug line the world returns, not just the latest, so the text has to be
  // specific to the drop in question. An empty part matches any line.
  bool DroppedLine(const std::string& part) {
    const auto debug = world.LinesAt(engine::LogLevel::Debug);
    return std::any_of(debug.begin(), debug.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
  }

  onlinetest::OnlineWorld world;
};

TEST_F(RematchPanelTest, AfterAMatchBetweenPeopleRematchStandsBesideHomeWithTheOffersSeconds) {
  ASSERT_NO_FATAL_FAILURE(PlayAndEnd());
  ASSERT_TRUE(world.Shown(kButton));
  EXPECT_EQ(world.TextOf(kButton + "/Text"), "Rematch");
  EXPECT_TRUE(Tappable());
  EXPECT_EQ(world.TextOf(kNote), "Rematch open: 15 s");
  EXPECT_FLOAT_EQ(X(kWin + "CloseButton"), -X(kButton)) << "side by side";
  // Needed beside the check above, which two buttons both standing at 0 would also pass.
  EXPECT_NE(X(kButton), 0.f);
  EXPECT_EQ(world.TextOf(kWin + "ParaText"), "You win 180 wings") << "the result itself as before";
}

TEST_F(RematchPanelTest, AfterARobotMatchPlayAgainHasNoCountdown) {
  game::NetworkManager::betAmt = 500;
  ASSERT_NO_FATAL_FAILURE(PlayAndEnd(true));
  ASSERT_TRUE(world.Shown(kButton));
  EXPECT_EQ(world.TextOf(kButton + "/Text"), "Play again");
  EXPECT_TRUE(Tappable());
  EXPECT_FALSE(world.Shown(kNote));
  // 20 s is more than the 15 s an offer to a person stays open, so a countdown running here unseen
  // would have had time to run out.
  world.Advance(20);
  EXPECT_TRUE(world.Shown(kButton)) << "a room is always there to enter";
}

TEST_F(RematchPanelTest, AnOpponentWhoLeftLeavesHomeAloneInTheMiddle) {
  // "disconnect" with the local player as the winner means that the opponent left, so nobody
  // remains to ask for a rematch.
  ASSERT_NO_FATAL_FAILURE(PlayAndEnd(false, "disconnect"));
  EXPECT_FALSE(world.Shown(kButton));
  EXPECT_FALSE(world.Shown(kNote));
  EXPECT_FLOAT_EQ(X(kWin + "CloseButton"), 0.f);
}

// Every state the server tells, on a panel where the local player has not asked.
struct StateCase {
  const char* name;
  const char* state;
  const char* label;
  bool tappable;
  const char* note;  // nullptr: hidden
  bool goes;         // the button goes after a moment
};
// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

// Adds WithParamInterface to the existing fixture. TestWithParam would bring in a second
// ::testing::Test base.
class RematchStateTest : public RematchPanelTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(RematchStateTest, TheButtonAndItsNoteFollowTheServersWord) {
  const StateCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(PlayAndEnd());
  world.Deliver("RMR", std::string(R"({"state":")") + c.state + "\"}");
  // Holds for the ending states too: their button first stays to tell the reason, untappable, and
  // goes only after kRematchEndSeconds.
  ASSERT_TRUE(world.Shown(kButton));
  EXPECT_EQ(world.TextOf(kButton + "/Text"), c.label);
  EXPECT_EQ(Tappable(), c.tappable);
  EXPECT_EQ(world.Shown(kNote), c.note != nullptr);
  // The text is compared only when one is expected, as comparing a string with a null pointer is
  // undefined.
  if (c.note) {
    EXPECT_EQ(world.TextOf(kNote), c.note);
  }
  // The extra 0.1 s steps over the exact end of the delay. "waiting" and "asked" get the same wait
  // and must keep their button, so it is the state that removes it and not the time.
  world.Advance(game::GameController::kRematchEndSeconds + 0.1);
  EXPECT_EQ(world.Shown(kButton), !c.goes);
  if (c.goes) {
    EXPECT_FLOAT_EQ(X(kWin + "CloseButton"), 0.f) << "home back in the middle";
    EXPECT_TRUE(world.Shown("GameOverCanvas/MultiplayerGameOverPanel")) << "the result stays until closed";
  }
}

// The notes still read 15 s because the state is delivered right after the panel opens, before any
// time has passed. The names become parts of test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    States, RematchStateTest,
    ::testing::Values(StateCase{"Waiting", "waiting", "Waiting…", false, "Waiting for opponent… 15 s", false},
                      StateCase{"Asked", "asked", "Rematch", true, "Rematch? (opponent is ready) 15 s", false},
                      StateCase{"Gone", "gone", "Opponent left", false, nullptr, true},
                      StateCase{"Expired", "expired", "Rematch expired", false, nullptr, true},
                      StateCase{"Unavailable", "unavailable", "No rematch", false, nullptr, true},
                      StateCase{"Failed", "failed", "Rematch failed", false, nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Data the reader does not take is dropped whole, with a debug line, and changes nothing.
struct BadCase {
  const char* name;
  const char* data;
  // The reason expected after the "dropped: " prefix; an empty one checks the prefix alone.
  const char* why;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class RematchBadDataTest : public RematchPanelTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(RematchBadDataTest, IsDroppedWithADebugLine) {
  const BadCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(PlayAndEnd());
  // Puts the offer into a known state first, so that a bad record which still got through, even in
  // part, would show as a change from Asked.
  world.Deliver("RMR", R"({"state":"asked"})");
  world.Deliver("RMR", c.data);
  EXPECT_EQ(RematchOffer::state, RematchOffer::State::Asked);
  EXPECT_EQ(world.TextOf(kButton + "/Text"), "Rematch");
  EXPECT_TRUE(world.Shown(kNote));
  EXPECT_TRUE(DroppedLine(std::string("message \"RMR\" dropped: ") + c.why)) << c.why;
}

// Names are matched by exact case, and a number is read as its text, so 3 is refused as "3". The
// extra-key row carries the valid state "gone": one unknown key is enough to refuse the whole
// record, and the offer stays at "asked".
INSTANTIATE_TEST_SUITE_P(
    Payloads, RematchBadDataTest,
    ::testing::Values(BadCase{"UnknownState", R"({"state":"soon"})", "state \"soon\" is not a rematch state"},
                      BadCase{"StateInOtherCase", R"({"state":"GONE"})", "state \"GONE\" is not a rematch state"},
                      BadCase{"ANumber", R"({"state":3})", "state \"3\" is not a rematch state"},
                      BadCase{"Null", R"({"state":null})", "\"state\" is null"},
                      BadCase{"NoState", R"({})", "state is missing"},
                      BadCase{"AnExtraKey", R"({"state":"gone","seconds":3})", "\"seconds\" is not a key of \"RMR\""},
                      BadCase{"NotAnObject", R"([])", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RematchOfferNames, EveryStateTheServerSendsHasItsName) {
  using State = RematchOffer::State;
  // Every pair must have the same type, const char* with State, or the braced list could not be
  // deduced.
  for (const auto& [name, state] : {std::pair{"waiting", State::Waiting}, std::pair{"asked", State::Asked},
                                    std::pair{"gone", State::Gone}, std::pair{"expired", State::Expired},
                                    std::pair{"unavailable", State::Unavailable}, std::pair{"failed", State::Failed}}) {
    EXPECT_EQ(RematchOffer::StateNamed(name), state) << name;
    // Only Waiting and Asked keep the offer open; the other four end it.
    EXPECT_EQ(RematchOffer::Ends(state), state != State::Waiting && state != State::Asked) << name;
  }
  // An unknown name gives an empty optional and no default state.
  EXPECT_FALSE(RematchOffer::StateNamed("").has_value());
}

TEST_F(RematchPanelTest, TheCountdownRunsOutIntoExpiredAndTheButtonGoes) {
  ASSERT_NO_FATAL_FAILURE(PlayAndEnd());
  // 15 - 5.05 leaves 9.95 s, which the note shows as 10.
  world.Advance(5.05);
  EXPECT_EQ(world.TextOf(kNote), "Rematch open: 10 s");
  world.Deliver("RMR", R"({"state":"asked"})");
  EXPECT_EQ(world.TextOf(kNote), "Rematch? (opponent is ready) 10 s") << "the same window, not a new one";
  // Brings the total to 15.05 s, just past the window. Had "asked" opened a new window, 5 s would
  // remain here and the button would still say "Rematch".
  world.Advance(10.0);
  EXPECT_EQ(world.TextOf(kButton + "/Text"), "Rematch expired") << "nobody asked in time: the server says nothing";
  EXPECT_FALSE(Tappable());
  EXPECT_FALSE(world.Shown(kNote));
  world.Advance(game::GameController::kRematchEndSeconds + 0.1);
  EXPECT_FALSE(world.Shown(kButton));
}

TEST_F(RematchPanelTest, AWordAfterThePanelClosedChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(PlayAndEnd());
  world.Tap(kWin + "CloseButton");
  ASSERT_FALSE(world.Shown("GameOverCanvas/MultiplayerGameOverPanel"));
  // The panel is closed by now, so the state must be dropped with a debug line and must neither
  // reopen the panel nor cover the home screen.
  world.Deliver("RMR", R"({"state":"asked"})");
  EXPECT_TRUE(DroppedLine("rematch state dropped: no rematch on the result panel"));
  EXPECT_FALSE(world.Shown("GameOverCanvas/MultiplayerGameOverPanel"));
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
}

}  // namespace
