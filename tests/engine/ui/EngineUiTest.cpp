/*
 * Runs widgets inside a complete engine: a menu scene is written to a temporary asset folder,
 * loaded by the engine, then stepped frame by frame with pointer and text input supplied through a
 * callback. The fixture owns the engine and two lists, one filled by a button binding and one by
 * matching log lines; tests compare these lists or look widgets up by path. Binding and log sink
 * are installed before a scene is loaded, so what loading itself logs is recorded too.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "EngineWorld.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/core/Log.hpp"
#include "engine/res/Sprite.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/GridLayout.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/SafeAreaFitter.hpp"
#include "engine/ui/SpriteRenderer.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/ui/ToggleGroup.hpp"
#include "support/engine/TestBag.hpp"

// The widgets inside a running engine: scene files through the real loader, assets through the
// real resources, input and screen through the frame.
namespace {

using engine::GameObject;
using engine::Vec2;

// A menu scene: a safe-area panel holding a room button bound with an argument, a name field, and
// two tabs sharing a group, all loaded from a scene file.
constexpr const char* kMenuScene = R"({ "objects": [
  { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ],
    "children": [
      { "name": "SafeArea", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
          { "type": "SafeArea" } ],
        "children": [
          { "name": "Room500", "components": [
              { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                "sizeDelta": [200, 100], "anchoredPosition": [100, 100] },
              { "type": "Image", "sprite": "Sprites/Button" },
              { "type": "Button", "onClick": ["Game.SelectRoom:500"] } ] },
          { "name": "NameField", "components": [
              { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                "sizeDelta": [400, 100], "anchoredPosition": [100, 300] },
              { "type": "InputField", "characterLimit": 5, "placeholder": "Your name" } ] },
          { "name": "Tabs", "components": [ { "type": "RectTransform" }, { "type": "ToggleGroup" } ],
            "children": [
              { "name": "Easy", "components": [ { "type": "RectTransform" },
                  { "type": "Toggle", "group": "Tabs", "isOn": false } ] },
              { "name": "Hard", "components": [ { "type": "RectTransform" },
                  { "type": "Toggle", "group": "Tabs", "isOn": false } ] } ] } ] } ] } ] })";

class EngineUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.assets.Write("Sprites/Button.svg", enginetest::SvgOfSize(64));
    world.assets.Write("Audio/Beep8.wav", enginetest::WavOfBytes(2000));  // a quarter of a second
    // The scene file's "Game.SelectRoom:500" arrives here split, with "500" as the argument, so a
    // click on Room500 is recorded as "Room500:500".
    world.engine->bindings.Add("Game.SelectRoom", [this](GameObject& sender, std::string_view argument) {
      calls.push_back(sender.Name() + ":" + std::string(argument));
    });
    // Keeping just the Info lines with this prefix lets a test count safe-area fittings without
    // other logging changing the number.
    engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
      if (level == engine::LogLevel::Info && line.starts_with("New safe area")) infoLines.emplace_back(line);
    });
  }
  // The sink writes into infoLines, which is destroyed before world because it is declared after
  // it. Resetting here keeps lines logged during engine shutdown from reaching a dead vector.
  void TearDown() override { engine::Log::Reset(); }

  // A failed ASSERT_TRUE returns from this function alone; the calling test carries on with its
  // next statement.
  void LoadMenu() {
    world.assets.Write("Scenes/Menu.json", kMenuScene);
    const auto loaded = world.engine->LoadScene("Scenes/Menu.json");
    ASSERT_TRUE(loaded) << loaded.error();
  }
  // One frame in which the pointer is released at point and text is typed.
  void Frame(std::optional<Vec2> release, std::string typed = {}, bool submit = false) {
    // The lambda is stored in the engine and runs inside StepSeconds, so it holds copies of the
    // arguments and not references to them.
    world.engine->gatherInput = [=](engine::Input& input) {
      if (release) {
        input.PointerDown(*release);
        input.PointerUp(*release);
      }
      input.TypeText(typed);
      if (submit) input.Submit();
    };
    world.engine->StepSeconds(0.02);
  }
  // Gives null when no object is at the path, so a null check on the result also catches a scene
  // that was built differently than expected.
  template <class T>
  T* Get(std::string_view path) const {
    GameObject* object = world.Scene().FindPath(path);
    return object ? object->GetComponent<T>() : nullptr;
  }

  enginetest::EngineWorld world;
  std::vector<std::string> calls;
  std::vector<std::string> infoLines;
};

TEST_F(EngineUiTest, ReleaseOnALoadedButtonRunsItsBinding) {
  LoadMenu();
  // Room500 covers x 100 to 300 and y 100 to 200, measured from the lower-left corner, so this
  // point is inside it and the later 50, 50 is outside.
  Frame(Vec2{150, 150});
  EXPECT_EQ(calls, std::vector<std::string>{"Room500:500"});
  Frame(Vec2{50, 50});
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(EngineUiTest, ClickedFieldTakesTheSameFramesTypingAndEndsOnSubmit) {
  LoadMenu();
  auto* field = Get<engine::InputField>("Canvas/SafeArea/NameField");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->placeholder, "Your name");
  std::vector<std::string> ended;
  field->onEndEdit.push_back([&](const std::string& text) { ended.push_back(text); });
  // Click and typing share a frame, so the focus has to move before the text is handed out, or
  // "Zoë" would be lost.
  Frame(Vec2{150, 350}, "Zoë");
  EXPECT_TRUE(field->IsFocused());
  // Three characters are in the field and the limit is 5, so two of "Smith" fit. The limit counts
  // characters, not bytes: ë takes two bytes in UTF-8, and a byte limit would already stop at
  // "ZoëS". The text must also be applied before the submit, since the listener expects the final
  // "ZoëSm".
  Frame(std::nullopt, "Smith", true);
  EXPECT_EQ(field->Text(), "ZoëSm");
  EXPECT_EQ(ended, std::vector<std::string>{"ZoëSm"});
}

TEST_F(EngineUiTest, ToggleGroupNamedInTheFileIsJoinedAndKeptExclusive) {
  LoadMenu();
  auto* easy = Get<engine::Toggle>("Canvas/SafeArea/Tabs/Easy");
  auto* hard = Get<engine::Toggle>("Canvas/SafeArea/Tabs/Hard");
  ASSERT_NE(easy, nullptr);
  EXPECT_EQ(easy->Group(), Get<engine::ToggleGroup>("Canvas/SafeArea/Tabs"));
  Frame(std::nullopt);  // the group starts: none on, so the first is turned on
  EXPECT_TRUE(easy->IsOn());
  // The group turns the other toggle off within this call; no frame is stepped before the check.
  hard->SetIsOn(true);
  EXPECT_FALSE(easy->IsOn());
}

TEST_F(EngineUiTest, SafeAreaIsFittedOnLoadAndAgainOnlyWhenTheDeviceChanges) {
  // Set before loading, because the first fitting is checked before a frame has run. The lower
  // edge is 64 / 1280 = 0.05 and the upper edge (64 + 1152) / 1280 = 0.95.
  world.device->safeArea = {0.f, 64.f, 720.f, 1152.f};
  LoadMenu();
  auto* box = Get<engine::RectTransform>("Canvas/SafeArea");
  EXPECT_FLOAT_EQ(box->anchorMin.y, 0.05f);
  EXPECT_FLOAT_EQ(box->anchorMax.y, 0.95f);
  // Two frames with an unchanged device must add no log line to the one from loading.
  Frame(std::nullopt);
  Frame(std::nullopt);
  EXPECT_EQ(infoLines.size(), 1u);
  world.device->safeArea = {0.f, 0.f, 720.f, 1280.f};
  Frame(std::nullopt);
  EXPECT_EQ(box->anchorMin, (Vec2{0.f, 0.f}));
  EXPECT_EQ(infoLines.size(), 2u);
  EXPECT_EQ(infoLines.back(),
            "New safe area applied to SafeArea: x=0, y=0, w=720, h=1280 on full extents w=720, h=1280");
}

TEST_F(EngineUiTest, SpritesLoadLazilyByPathAndMissingOnesAreNull) {
  LoadMenu();
  const engine::Sprite* sprite = Get<engine::Image>("Canvas/SafeArea/Room500")->GetSprite();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->path, "Sprites/Button");
  EXPECT_EQ(sprite->pixelSize, (Vec2{64, 64}));

  auto* renderer = world.Scene().CreateObject("Piece")->AddComponent<engine::SpriteRenderer>();
  renderer->sprite.SetPath("Sprites/Button");
  EXPECT_EQ(renderer->GetSprite(), sprite);  // the one sprite the resources keep for the path
  // A new path has to drop the sprite already fetched for the old one, otherwise the renderer
  // would go on returning it.
  renderer->sprite.SetPath("Sprites/Missing");
  EXPECT_EQ(renderer->GetSprite(), nullptr);
}

TEST_F(EngineUiTest, AudioSourceLoadsItsClipByPathAndPlaysIntoTheEngineForItsLength) {
  // The source is built and loaded outside the scene because adopting it starts the sound: clip,
  // volume and global volume must be set by then. The raw source pointer stays usable, as the tree
  // is handed over and not rebuilt.
  auto tree = std::make_unique<GameObject>("Speaker");
  auto* source = tree->AddComponent<engine::AudioSource>();
  enginetest::TestBag bag;
  bag.Set("clip", "Audio/Beep8").Set("volume", 0.5);
  source->Load(bag);
  world.engine->GetAudio().globalVolume = 0.5f;
  world.Scene().Adopt(std::move(tree));  // plays on awake

  const auto& played = world.engine->GetAudio().played;
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].clipPath, "Audio/Beep8");
  // The source's volume times the global volume: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(played[0].volume, 0.25f);
  ASSERT_NE(source->Clip(), nullptr);
  EXPECT_DOUBLE_EQ(source->Clip()->length, 0.25);
  // Twelve steps make 0.24 s, just short of the clip's 0.25 s; the extra 0.01 s below reaches its
  // end.
  for (int i = 0; i < 12; ++i) world.engine->StepSeconds(0.02);
  EXPECT_TRUE(source->IsPlaying());
  world.engine->StepSeconds(0.01);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(EngineUiTest, GridArrangesInLateUpdateAgainstTheDeviceScreen) {
  LoadMenu();
  GameObject* tabs = world.Scene().FindPath("Canvas/SafeArea/Tabs");
  auto* grid = tabs->AddComponent<engine::GridLayout>();
  grid->constraint = engine::GridLayout::Constraint::FixedColumnCount;
  grid->constraintCount = 2;
  // Arrange is not called here; the frame does it. Hard is the second child and so lands in the
  // second column of the first row, 100 to the right with the grid's default sizes.
  Frame(std::nullopt);
  EXPECT_EQ(Get<engine::RectTransform>("Canvas/SafeArea/Tabs/Hard")->AnchoredPosition(), (Vec2{100, 0}));
}

}  // namespace
