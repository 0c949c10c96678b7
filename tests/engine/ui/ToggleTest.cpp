/*
 * Checks toggles alone and in a group that lets at most one of its members be on. The fixture
 * loads toggles from property bags, adopts them under the group's object and logs each change as a
 * name with "+" or "-". Tests then drive the toggles by click or by setter and compare the states
 * with the log, which shows who was told and in what order. The standalone tests cover bound calls
 * and clicks on a toggle that is not interactable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Toggle.hpp"
#include "engine/ui/ToggleGroup.hpp"
#include "support/engine/TestBag.hpp"
#include "support/engine/UiWorld.hpp"

namespace {

using engine::GameObject;
using engine::Toggle;
using engine::ToggleGroup;

// Three toggles named A, B, C under an object "Tabs" carrying the group; every change is logged.
class ToggleGroupTest : public ::testing::Test {
 protected:
  // Makes one toggle per entry of the initial states. The group's object must exist before any
  // toggle is adopted, since toggles look it up by name.
  void Build(bool allowSwitchOff, std::vector<bool> initial) {
    auto* canvas = world.MakeCanvas("Canvas");
    auto* tabs = world.MakeBox("Tabs", canvas, {0, 0, 720, 100});
    group = tabs->AddComponent<ToggleGroup>();
    group->allowSwitchOff = allowSwitchOff;
    for (std::size_t i = 0; i < initial.size(); ++i) {
      // Built outside the scene and adopted, so the group name is resolved as a loaded scene would.
      auto tree = std::make_unique<GameObject>(std::string(1, static_cast<char>('A' + i)));
      auto* toggle = tree->AddComponent<Toggle>();
      enginetest::TestBag bag;
      // An element of vector<bool> is a proxy object, so the cast hands the bag a real bool.
      bag.Set("group", "Tabs").Set("isOn", static_cast<bool>(initial[i]));
      toggle->Load(bag);
      // Added after loading, so applying the initial value is not logged. The name is copied
      // because the tree is moved away below.
      toggle->onValueChanged.push_back([this, name = tree->Name()](bool on) {
        log.push_back(name + (on ? "+" : "-"));
      });
      // Moving the owning pointer does not move the object, so this raw pointer stays valid until
      // the scene destroys the toggle.
      toggles.push_back(toggle);
      world.scene.Adopt(std::move(tree), tabs);
    }
  }
  std::vector<bool> States() const {
    std::vector<bool> states;
    for (auto* t : toggles) states.push_back(t->IsOn());
    return states;
  }

  enginetest::UiWorld world;
  ToggleGroup* group = nullptr;
  std::vector<Toggle*> toggles;
  std::vector<std::string> log;
};

TEST_F(ToggleGroupTest, ResolvesItsGroupByObjectName) {
  Build(false, {true, false});
  EXPECT_EQ(toggles[0]->Group(), group);
  EXPECT_EQ(group->Members().size(), 2u);
}

TEST_F(ToggleGroupTest, TurningOneOnTurnsTheOthersOffAndTellsEach) {
  Build(false, {true, false, false});
  toggles[2]->SetIsOn(true);
  EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
  // The toggle going off reports before the one going on. B was off already and stays silent.
  EXPECT_EQ(log, (std::vector<std::string>{"A-", "C+"}));
}

TEST_F(ToggleGroupTest, ClickingTheOnToggleLeavesItOnWithoutTellingAnyone) {
  Build(false, {true, false});
  // The click counts as handled although the state stays the same. The setter on the next line is
  // refused in the same way.
  EXPECT_TRUE(toggles[0]->Click());
  toggles[0]->SetIsOn(false);
  EXPECT_EQ(States(), (std::vector<bool>{true, false}));
  EXPECT_TRUE(log.empty());
}

TEST_F(ToggleGroupTest, AllowSwitchOffLetsTheLastOneGoOff) {
  Build(true, {true, false});
  toggles[0]->Click();
  EXPECT_EQ(States(), (std::vector<bool>{false, false}));
  EXPECT_EQ(log, std::vector<std::string>{"A-"});
}

TEST_F(ToggleGroupTest, SettingTheSameValueTellsNobody) {
  Build(true, {true, false});
  toggles[0]->SetIsOn(true);
  toggles[1]->SetIsOn(false);
  EXPECT_TRUE(log.empty());
}

TEST_F(ToggleGroupTest, WithoutNotifyChangesSilentlyButKeepsTheGroupRule) {
  Build(false, {true, false});
  toggles[1]->SetIsOnWithoutNotify(true);
  // The silence also covers A, which the group switches off as a consequence.
  EXPECT_EQ(States(), (std::vector<bool>{false, true}));
  EXPECT_TRUE(log.empty());
}

TEST_F(ToggleGroupTest, StartKeepsExactlyOneOn) {
  struct Case {
    std::vector<bool> initial;
    std::vector<bool> expected;
  };
  // With all off, the first toggle is switched on. With B and C on, B wins as the earlier one.
  for (const Case& c : {Case{{false, false, false}, {true, false, false}}, Case{{false, true, true}, {false, true, false}}}) {
    SCOPED_TRACE(::testing::PrintToString(c.initial));
    // Clears the previous round, since a second "Tabs" would make the lookup by name ambiguous.
    // The stored pointers die with it and are cleared next.
    world.scene.DestroyImmediate(world.scene.Find("Canvas"));
    toggles.clear();
    Build(false, c.initial);
    world.Step(0.016);
    EXPECT_EQ(States(), c.expected);
  }
}

TEST_F(ToggleGroupTest, HiddenToggleIsNotAMember) {
  Build(false, {true, false, false});
  toggles[1]->Owner().SetActive(false);
  toggles[2]->SetIsOn(true);
  // B was off when hidden, so its return does not disturb C.
  toggles[1]->Owner().SetActive(true);
  EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
}

TEST_F(ToggleGroupTest, ToggleJoiningOnTakesOverAndLeavingFreesIt) {
  Build(true, {true, false});
  auto* extra = world.scene.CreateObject("Extra", world.scene.Find("Tabs"))->AddComponent<Toggle>();
  // A new toggle is on by default, so joining switches A off. Once it has left, turning A on no
  // longer affects it.
  extra->SetGroup(group);
  EXPECT_EQ(States(), (std::vector<bool>{false, false}));
  extra->SetGroup(nullptr);
  toggles[0]->SetIsOn(true);
  EXPECT_TRUE(extra->IsOn());
}

TEST_F(ToggleGroupTest, ListenerDestroyingTheGroupDuringASwitchIsSurvived) {
  Build(false, {true, false, false});
  // Runs when A goes off, in the middle of B's switch, and destroys the group and all three
  // toggles. Their pointers dangle afterwards, so only the scene is queried.
  toggles[0]->onValueChanged.push_back([this](bool) { world.scene.DestroyImmediate(world.scene.Find("Tabs")); });
  toggles[1]->SetIsOn(true);
  EXPECT_EQ(world.scene.Find("Tabs"), nullptr);
}

TEST(Toggle, BoundCallsGetTrueOrFalseUnlessTheyCarryAnArgument) {
  // Table and call list are declared before the world, so they outlive the toggle whose handler
  // refers to them.
  engine::BindingTable bindings;
  std::vector<std::string> calls;
  bindings.Add("Settings.Sound", [&](GameObject&, std::string_view argument) { calls.emplace_back(argument); });
  enginetest::UiWorld world;
  auto* toggle = world.scene.CreateObject("Sound")->AddComponent<Toggle>();
  enginetest::TestBag bag(&bindings);
  bag.Set("onValueChanged", std::vector<std::string>{"Settings.Sound", "Settings.Sound:fixed"}).Set("isOn", false);
  toggle->Load(bag);
  toggle->Click();
  toggle->Click();
  // Two clicks from off give on, then off. The plain binding receives the new state, the one with
  // ":fixed" its own argument both times.
  EXPECT_EQ(calls, (std::vector<std::string>{"True", "fixed", "False", "fixed"}));
}

TEST(Toggle, NonInteractableToggleIgnoresClicks) {
  enginetest::UiWorld world;
  auto* toggle = world.scene.CreateObject("Sound")->AddComponent<Toggle>();
  toggle->interactable = false;
  EXPECT_FALSE(toggle->Click());
  EXPECT_TRUE(toggle->IsOn());
}

}  // namespace
