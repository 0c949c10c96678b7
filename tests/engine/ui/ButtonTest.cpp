/*
 * Checks what a click on a button runs: first the calls named in its loaded data, then the
 * listeners added in code. Names are resolved through a binding table when the button loads, so a
 * binding has to be registered before LoadBindings. Both kinds of call append to one list, which
 * lets a test compare their order, and several tests change or destroy the button from inside its
 * own click.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.hpp"
#include "support/engine/TestBag.hpp"
#include "support/engine/UiWorld.hpp"

namespace {

using engine::Button;
using engine::GameObject;

// A button in a live scene whose bindings record each call as "operation(sender,argument)".
class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Game.SelectRoom", "Game.Back"})
      bindings.Add(name, [this, name](GameObject& sender, std::string_view argument) {
        calls.push_back(std::string(name) + "(" + sender.Name() + "," + std::string(argument) + ")");
      });
    object = world.MakeBox("Room", world.MakeCanvas("Canvas"), {0, 0, 100, 100});
    button = object->AddComponent<Button>();
  }

  void LoadBindings(std::vector<std::string> onClick) {
    enginetest::TestBag bag(&bindings);
    bag.Set("onClick", std::move(onClick));
    button->Load(bag);
    // Copied out because the bag ends with this function.
    loadErrors = bag.errors;
  }

  engine::BindingTable bindings;
  std::vector<std::string> calls;
  std::vector<std::string> loadErrors;
  // Declared after the table and the lists, so it is destroyed before them.
  enginetest::UiWorld world;
  GameObject* object = nullptr;
  // Points at a component that goes away with its object, so it must not be used after a test
  // destroys that object.
  Button* button = nullptr;
};

TEST_F(ButtonTest, BoundCallsRunWithTheirArgumentsThenListeners) {
  // Only the first colon separates name from argument: "Game.SelectRoom:a:b" passes "a:b", and a
  // name without a colon passes an empty argument.
  LoadBindings({"Game.SelectRoom:500", "Game.Back", "Game.SelectRoom:a:b"});
  button->onClick.push_back([this] { calls.push_back("listener"); });
  EXPECT_TRUE(loadErrors.empty());
  EXPECT_TRUE(world.ReleaseAt({50, 50}));
  EXPECT_EQ(calls, (std::vector<std::string>{"Game.SelectRoom(Room,500)", "Game.Back(Room,)",
                                             "Game.SelectRoom(Room,a:b)", "listener"}));
}

TEST_F(ButtonTest, UnknownBindingIsALoadErrorAndIsLeftOut) {
  LoadBindings({"Game.Missing:1", "Game.Back"});
  EXPECT_EQ(loadErrors.size(), 1u);
  button->Click();
  EXPECT_EQ(calls, std::vector<std::string>{"Game.Back(Room,)"});
}

TEST_F(ButtonTest, ClickIsDroppedWhenNotInteractableOrNotActive) {
  button->onClick.push_back([this] { calls.push_back("listener"); });
  // Each switch is set back before the next is tried, so every refused click has a single cause.
  button->interactable = false;
  EXPECT_FALSE(button->Click());
  button->interactable = true;
  object->SetActive(false);
  EXPECT_FALSE(button->Click());
  object->SetActive(true);
  button->enabled = false;
  EXPECT_FALSE(button->Click());
  EXPECT_TRUE(calls.empty());
}

TEST_F(ButtonTest, CopyKeepsBoundCallsButNotRuntimeListeners) {
  LoadBindings({"Game.SelectRoom:7"});
  button->onClick.push_back([this] { calls.push_back("listener"); });
  GameObject* copy = world.scene.Instantiate(*object, object->Parent());
  // The recorded sender name then shows that the call reaches the copy and not the object it was
  // made from.
  copy->SetName("Copy");
  auto* copied = copy->GetComponent<Button>();
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->onClick.empty());
  copied->Click();
  EXPECT_EQ(calls, std::vector<std::string>{"Game.SelectRoom(Copy,7)"});
}

TEST_F(ButtonTest, ListenerDestroyingTheButtonStopsTheRest) {
  button->onClick.push_back([this] { calls.push_back("first"); });
  button->onClick.push_back([this] { world.scene.DestroyImmediate(object); });
  button->onClick.push_back([this] { calls.push_back("after"); });
  // True although the button no longer exists: the click was accepted, and only the listeners left
  // over are skipped.
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  EXPECT_EQ(world.scene.Find("Room"), nullptr);
}

TEST_F(ButtonTest, BoundCallDestroyingTheButtonStopsCallsAndListeners) {
  // Has to come before LoadBindings, or the name would count as unknown and be left out.
  bindings.Add("Game.Close", [this](GameObject& sender, std::string_view) { world.scene.DestroyImmediate(&sender); });
  LoadBindings({"Game.Close", "Game.Back"});
  button->onClick.push_back([this] { calls.push_back("listener"); });
  button->Click();
  EXPECT_TRUE(calls.empty());
}

TEST_F(ButtonTest, ListenerAddedDuringAClickRunsFromTheNextClick) {
  button->onClick.push_back([this] {
    calls.push_back("first");
    // Grows the list while Click is still going through it; the new entry must wait for the next
    // click.
    button->onClick.push_back([this] { calls.push_back("added"); });
  });
  button->Click();
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  calls.clear();
  // Removes the listener that adds others, so the second click runs just the one added during the
  // first.
  button->onClick.erase(button->onClick.begin());
  button->Click();
  EXPECT_EQ(calls, std::vector<std::string>{"added"});
}

}  // namespace
