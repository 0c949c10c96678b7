/*
 * Checks where a pointer release goes when canvases, boxes and widgets overlap, and how it moves
 * the focus between text fields. A table of cases builds small scenes, and two parameterised tests
 * run over it: one performs the release, the other just asks for the target, so both answers are
 * held to the same expectations. Clicks are collected by name in the Stage, which makes their
 * order and their absence comparable. The focus tests add a listener for ended edits and compare
 * its timing with the clicks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Toggle.hpp"
#include "support/engine/UiWorld.hpp"

namespace {

using engine::Button;
using engine::GameObject;
using engine::Image;
using engine::Rect;
using engine::Vec2;

// A scene builder for one case; buttons report their object's name into clicks.
struct Stage {
  enginetest::UiWorld world;
  std::vector<std::string> clicks;

  // The listener keeps this and the object's pointer, so a Stage must stay where it was built
  // while its buttons can still be clicked. The name is read at click time.
  Button* AddButton(GameObject* object) {
    auto* button = object->AddComponent<Button>();
    button->onClick.push_back([this, object] { clicks.push_back(object->Name()); });
    return button;
  }
  // The box is relative to its parent: {0, 0, 50, 50} under a parent at 100, 100 covers 100 to 150
  // on the canvas. The object is returned, not the button, so that cases can reorder it, hide it
  // or use it as a parent.
  GameObject* ButtonBox(const std::string& name, GameObject* parent, Rect box) {
    auto* object = world.MakeBox(name, parent, box);
    AddButton(object);
    return object;
  }
};

struct DispatchCase {
  std::string name;
  // Run afresh by both tests, so the scene changed by a release in one is not seen by the other.
  std::function<void(Stage&)> build;
  Vec2 release;
  // Empty together with taken being true means that a widget stopped the release without a click;
  // empty with false means that nothing was hit.
  std::vector<std::string> clicked;  // the buttons that ran, in order
  bool taken;                        // what DispatchPointer returns
  // The letterbox cases widen this to 1440. The canvas then starts at (1440 - 720) / 2 = 360, so a
  // release at x = 380 lands at 20 on the canvas, and one at x = 50 falls in the left bar.
  Vec2 screen = enginetest::UiWorld::kScreen;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in failures in
  // place of the struct's raw bytes.
  friend void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }
};

class DispatchTest : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTest, ReleaseReachesOnlyTheTopmostWidget) {
  const DispatchCase& c = GetParam();
  Stage stage;
  c.build(stage);
  EXPECT_EQ(stage.world.ReleaseAt(c.release, c.screen), c.taken);
  EXPECT_EQ(stage.clicks, c.clicked);
}

// What tools are told is under the pointer is what the release then reaches: an object exactly
// when the release is taken, and the clicked button or a part of it.
TEST_P(DispatchTest, PointerTargetIsWhereTheReleaseLands) {
  const DispatchCase& c = GetParam();
  Stage stage;
  c.build(stage);
  const GameObject* target = engine::PointerTarget(stage.world.scene, c.release, c.screen);
  EXPECT_EQ(target != nullptr, c.taken);
  // A blocked release has a target but no clicked button, so there is no name to compare in that
  // case.
  if (target && c.clicked.size() == 1) {
    bool partOfClicked = false;
    // Climbs from the target to the root, because the target may be a part of the button, such as
    // its icon, and not the button itself.
    for (const GameObject* o = target; o; o = o->Parent()) partOfClicked = partOfClicked || o->Name() == c.clicked[0];
    EXPECT_TRUE(partOfClicked) << target->Name() << " is not part of " << c.clicked[0];
  }
  EXPECT_TRUE(stage.clicks.empty()) << "asking clicks nothing";
}

// Covers 100 to 300 on both axes, so 150, 150 is inside and 350, 350 is outside.
const Rect kBox{100, 100, 200, 200};

// The last argument turns the case names into test names, so they must be unique and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Topmost, DispatchTest,
    ::testing::Values(
        DispatchCase{"HigherSortingOrderWinsOverLaterCanvas",
                     [](Stage& s) {
                       // High is created first, so going by creation order alone would wrongly
                       // pick Low.
                       s.ButtonBox("High", s.world.MakeCanvas("Top", 5), kBox);
                       s.ButtonBox("Low", s.world.MakeCanvas("Bottom", 0), kBox);
                     },
                     {150, 150}, {"High"}, true},
        DispatchCase{"LaterCanvasWinsAtEqualSortingOrder",
                     [](Stage& s) {
                       // Both canvases keep the default sorting order, which leaves the order of
                       // creation to break the tie.
                       s.ButtonBox("First", s.world.MakeCanvas("A"), kBox);
                       s.ButtonBox("Second", s.world.MakeCanvas("B"), kBox);
                     },
                     {150, 150}, {"Second"}, true},
        DispatchCase{"LaterSiblingDrawsOverEarlier",
                     [](Stage& s) {
                       auto* canvas = s.world.MakeCanvas("Canvas");
                       s.ButtonBox("Under", canvas, kBox);
                       // This box covers 150 to 350 and the other 100 to 300, so the release at
                       // 200, 200 is inside both.
                       s.ButtonBox("Over", canvas, {150, 150, 200, 200});
                     },
                     {200, 200}, {"Over"}, true},
        DispatchCase{"SiblingIndexDecidesNotCreationOrder",
                     [](Stage& s) {
                       auto* canvas = s.world.MakeCanvas("Canvas");
                       s.ButtonBox("Old", canvas, kBox);
                       // Index 0 moves New in front of Old in the child list; Old is then the last
                       // sibling and lies on top.
                       s.ButtonBox("New", canvas, kBox)->SetSiblingIndex(0);
                     },
                     {150, 150}, {"Old"}, true},
        DispatchCase{"ChildDrawsOverItsParent",
                     [](Stage& s) {
                       auto* parent = s.ButtonBox("Parent", s.world.MakeCanvas("Canvas"), kBox);
                       s.ButtonBox("Child", parent, {0, 0, 50, 50});
                     },
                     {120, 120}, {"Child"}, true},
        DispatchCase{"ParentStillTakesReleaseBesideItsChild",
                     [](Stage& s) {
                       auto* parent = s.ButtonBox("Parent", s.world.MakeCanvas("Canvas"), kBox);
                       // The child covers 100 to 150 on the canvas, so 250, 250 hits the parent
                       // alone.
                       s.ButtonBox("Child", parent, {0, 0, 50, 50});
                     },
                     {250, 250}, {"Parent"}, true},
        DispatchCase{"HiddenTopButtonLetsTheOneBelowHaveIt",
                     [](Stage& s) {
                       auto* canvas = s.world.MakeCanvas("Canvas");
                       s.ButtonBox("Below", canvas, kBox);
                       s.ButtonBox("Hidden", canvas, kBox)->SetActive(false);
                     },
                     {150, 150}, {"Below"}, true},
        DispatchCase{"ButtonUnderHiddenPanelIsNotClicked",
                     [](Stage& s) {
                       auto* panel = s.world.MakeBox("Panel", s.world.MakeCanvas("Canvas"), {0, 0, 720, 1280});
                       s.ButtonBox("Inside", panel, kBox);
                       // Inside stays active itself; it is the hidden parent that takes it out of
                       // reach.
                       panel->SetActive(false);
                     },
                     {150, 150}, {}, false},
        DispatchCase{"DisabledTopButtonIsNoTarget",
                     [](Stage& s) {
                       auto* canvas = s.world.MakeCanvas("Canvas");
                       s.ButtonBox("Below", canvas, kBox);
                       // A disabled button is skipped in the search, and this box has no Image
                       // that could stop the release instead.
                       s.ButtonBox("Disabled", canvas, kBox)->GetComponent<Button>()->enabled = false;
                     },
                     {150, 150}, {"Below"}, true},
        DispatchCase{"NonInteractableTopButtonBlocks",
                     [](Stage& s) {
                       auto* canvas = s.world.MakeCanvas("Canvas");
                       s.ButtonBox("Below", canvas, kBox);
                       // Unlike a disabled button, a non-interactable one is still hit: it takes
                       // the release, runs nothing and shields the button below.
                       s.ButtonBox("Greyed", canvas, kBox)->GetComponent<Button>()->interactable = false;
                     },
                     {150, 150}, {}, true},
        DispatchCase{"ModalImageBlocksButtonsBeneath",
                     [](Stage& s) {
                       auto* canvas = s.world.MakeCanvas("Canvas");
                       s.ButtonBox("Below", canvas, kBox);
                       // An Image needs no button to stop a release; being hit is enough.
                       s.world.MakeBox("Modal", canvas, {0, 0, 720, 1280})->AddComponent<Image>();
                     },
                     {150, 150}, {}, true},
        DispatchCase{"ModalOnHigherCanvasBlocksEvenWhenCreatedFirst",
                     [](Stage& s) {
                       // The sorting order of 10 outranks the default of the canvas created after
                       // it.
                       s.world.MakeBox("Modal", s.world.MakeCanvas("Popup", 10), {0, 0, 720, 1280})
                           ->AddComponent<Image>();
                       s.ButtonBox("Below", s.world.MakeCanvas("Canvas"), kBox);
                     },
                     {150, 150}, {}, true},
        DispatchCase{"ButtonOnModalIsStillClickable",
                     [](Stage& s) {
                       auto* canvas = s.world.MakeCanvas("Canvas");
                       s.ButtonBox("Below", canvas, kBox);
                       auto* modal = s.world.MakeBox("Modal", canvas, {0, 0, 720, 1280});
                       modal->AddComponent<Image>();
                       // Close has the same box as Below, so what decides is that it is a child of
                       // the modal and therefore lies over it.
                       s.ButtonBox("Close", modal, kBox);
                     },
                     {150, 150}, {"Close"}, true},
        DispatchCase{"ImageWithoutRaycastTargetDoesNotBlock",
                     [](Stage& s) {
                       auto* canvas = s.world.MakeCanvas("Canvas");
                       s.ButtonBox("Below", canvas, kBox);
                       s.world.MakeBox("Decor", canvas, {0, 0, 720, 1280})->AddComponent<Image>()->raycastTarget =
                           false;
                     },
                     {150, 150}, {"Below"}, true},
        DispatchCase{"ButtonsOwnIconPassesTheClickToIt",
                     [](Stage& s) {
                       auto* button = s.ButtonBox("Play", s.world.MakeCanvas("Canvas"), kBox);
                       // The icon covers 150 to 250 on the canvas and is hit first at 200, 200.
                       // Having no button of its own, it passes the click up to its parent.
                       s.world.MakeBox("Icon", button, {50, 50, 100, 100})->AddComponent<Image>();
                     },
                     {200, 200}, {"Play"}, true},
        DispatchCase{"OutsideEveryRectDoesNothing",
                     [](Stage& s) {
                       auto* canvas = s.world.MakeCanvas("Canvas");
                       s.ButtonBox("A", canvas, kBox);
                       // Covers 400 to 500, which leaves 350, 350 in the gap between the two
                       // boxes.
                       s.world.MakeBox("Modal", canvas, {400, 400, 100, 100})->AddComponent<Image>();
                     },
                     {350, 350}, {}, false},
        DispatchCase{"ButtonOutsideAnyCanvasIsNeverHit",
                     [](Stage& s) {
                       // Without a parent there is no canvas above the box, so its button is not
                       // found although the point lies on its corner.
                       auto* loose = s.world.MakeBox("Loose", nullptr, {0, 0, 720, 1280});
                       s.AddButton(loose);
                     },
                     {0, 0}, {}, false},
        // A landscape screen letterboxes the 720 x 1280 canvas to the middle 720 pixels.
        DispatchCase{"LetterboxedCanvasIsHitWhereItIsDrawn",
                     [](Stage& s) { s.ButtonBox("A", s.world.MakeCanvas("Canvas"), {0, 0, 100, 100}); },
                     {380, 50}, {"A"}, true, {1440, 1280}},
        DispatchCase{"LetterboxedCanvasIsMissedInTheBars",
                     [](Stage& s) { s.ButtonBox("A", s.world.MakeCanvas("Canvas"), {0, 0, 100, 100}); },
                     {50, 50}, {}, false, {1440, 1280}}),
    [](const auto& info) { return info.param.name; });

TEST(DispatchPointer, DoesNothingWithoutAReleaseThisFrame) {
  Stage stage;
  stage.ButtonBox("A", stage.world.MakeCanvas("Canvas"), kBox);
  // The input is driven by hand so that the frame ends with the pointer down and no release.
  stage.world.input.BeginFrame();
  stage.world.input.PointerDown({150, 150});
  EXPECT_FALSE(engine::DispatchPointer(stage.world.scene, stage.world.input, enginetest::UiWorld::kScreen));
  EXPECT_TRUE(stage.clicks.empty());
}

TEST(DispatchPointer, TogglesTheHitToggle) {
  Stage stage;
  auto* toggle = stage.world.MakeBox("Sound", stage.world.MakeCanvas("Canvas"), kBox)->AddComponent<engine::Toggle>();
  // Fixes the starting state, so the result does not depend on the toggle's default.
  toggle->SetIsOnWithoutNotify(false);
  stage.world.ReleaseAt({150, 150});
  EXPECT_TRUE(toggle->IsOn());
  stage.world.ReleaseAt({150, 150});
  EXPECT_FALSE(toggle->IsOn());
}

// Focus moves with releases: onto the field hit, off every other field.
class FocusTest : public ::testing::Test {
 protected:
  // Name covers y 0 to 100, Email 200 to 300 and Send 400 to 500, all with x from 0 to 300. The
  // focus tests pick their points from these ranges.
  void SetUp() override {
    auto* canvas = stage.world.MakeCanvas("Canvas");
    name = stage.world.MakeBox("Name", canvas, {0, 0, 300, 100})->AddComponent<engine::InputField>();
    email = stage.world.MakeBox("Email", canvas, {0, 200, 300, 100})->AddComponent<engine::InputField>();
    stage.ButtonBox("Send", canvas, {0, 400, 300, 100});
    for (auto* field : {name, email})
      field->onEndEdit.push_back([this, field](const std::string& text) {
        ended.push_back(field->Owner().Name() + ":" + text);
        // Remembers how many clicks had run when the edit ended, which shows the order of the two
        // events.
        clicksWhenEnded = stage.clicks.size();
      });
  }

  Stage stage;
  engine::InputField* name = nullptr;
  engine::InputField* email = nullptr;
  std::vector<std::string> ended;
  std::size_t clicksWhenEnded = 0;
};

TEST_F(FocusTest, ReleaseOnFieldFocusesIt) {
  EXPECT_TRUE(stage.world.ReleaseAt({10, 10}));
  EXPECT_TRUE(name->IsFocused());
  EXPECT_FALSE(email->IsFocused());
}

TEST_F(FocusTest, ReleaseOnAnotherFieldMovesTheFocusAndEndsTheFirstEdit) {
  stage.world.ReleaseAt({10, 10});
  // Puts text in the field without typing, so that the ended edit has something to report:
  // "Name:Ann".
  name->SetTextWithoutNotify("Ann");
  stage.world.ReleaseAt({10, 210});
  EXPECT_FALSE(name->IsFocused());
  EXPECT_TRUE(email->IsFocused());
  EXPECT_EQ(ended, std::vector<std::string>{"Name:Ann"});
}

TEST_F(FocusTest, ReleaseOnTheFocusedFieldKeepsTheEditGoing) {
  stage.world.ReleaseAt({10, 10});
  // Still inside Name, so the edit must neither end nor start again.
  stage.world.ReleaseAt({20, 20});
  EXPECT_TRUE(name->IsFocused());
  EXPECT_TRUE(ended.empty());
}

TEST_F(FocusTest, ReleaseOnAButtonEndsTheEditBeforeTheClick) {
  stage.world.ReleaseAt({10, 10});
  stage.world.ReleaseAt({10, 410});
  EXPECT_FALSE(name->IsFocused());
  EXPECT_EQ(ended, std::vector<std::string>{"Name:"});
  // Zero is also the starting value; the check on ended above is what shows that the listener ran,
  // and ran before the click.
  EXPECT_EQ(clicksWhenEnded, 0u);
  EXPECT_EQ(stage.clicks, std::vector<std::string>{"Send"});
}

TEST_F(FocusTest, ReleaseOnNothingEndsTheEdit) {
  stage.world.ReleaseAt({10, 10});
  // The release is not taken, yet it still ends the edit: focus is handled even when nothing is
  // hit.
  EXPECT_FALSE(stage.world.ReleaseAt({700, 1200}));
  EXPECT_FALSE(name->IsFocused());
  EXPECT_EQ(ended.size(), 1u);
}

TEST_F(FocusTest, NonInteractableFieldIsNotFocused) {
  name->interactable = false;
  // As with a greyed button, the release counts as taken although the field refuses the focus.
  EXPECT_TRUE(stage.world.ReleaseAt({10, 10}));
  EXPECT_FALSE(name->IsFocused());
}

TEST_F(FocusTest, EndEditListenerDestroyingTheHitButtonCancelsTheClick) {
  stage.world.ReleaseAt({10, 10});
  // Send is already the widget being released on when this listener destroys it. The dispatch must
  // notice that before clicking, or it would use a dead object.
  name->onEndEdit.push_back(
      [this](const std::string&) { stage.world.scene.DestroyImmediate(stage.world.scene.Find("Send")); });
  stage.world.ReleaseAt({10, 410});
  EXPECT_TRUE(stage.clicks.empty());
}

}  // namespace
