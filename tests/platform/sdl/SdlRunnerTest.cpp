#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Engine.hpp"
#include "engine/routine/Routine.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "platform/sdl/SdlDevice.hpp"
#include "platform/sdl/SdlRunner.hpp"
#include "support/engine/TempFolder.hpp"

namespace platform::sdl {
namespace {

// Turns its object a little every frame while `spinning`, as a waiting spinner does.
struct Spinner final : engine::BehaviourOf<Spinner> {
  static constexpr std::string_view kTypeName = "Spinner";
  bool spinning = false;
  void Update() override {
    if (spinning) Owner().transform.localRotation += 6.f;
  }
};

engine::Routine ChangeTextLater(engine::Text* text, double seconds) {
  co_await engine::Wait{seconds};
  text->text = "Later";
}

// The real window runner on SDL's dummy video driver (no display, SDL's software renderer), with a
// canvas holding a label and a spinner. Frames are fixed simulated steps, so nothing here waits.
class SdlRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlRunner::Options options;
    options.assetsDir = assets.Path().string();
    options.dataDir = data.Path().string();
    options.vsync = false;
    std::string error;
    runner = SdlRunner::Create(options, &error);
    ASSERT_TRUE(runner) << error;
    engine::Scene& scene = runner->GetEngine().GetScene();
    auto* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    auto* box = scene.CreateObject("Label", canvas);
    box->AddComponent<engine::RectTransform>()->sizeDelta = {400, 80};
    box->AddComponent<engine::Image>()->color = {0.2f, 0.3f, 0.8f, 1.f};
    label = box->AddComponent<engine::Text>();
    label->text = "Idle";
    spinner = box->AddComponent<Spinner>();
  }
  void TearDown() override { runner.reset(); }

  long Presented() const { return runner->PresentedFrames(); }

  enginetest::TempFolder assets;
  enginetest::TempFolder data;
  std::unique_ptr<SdlRunner> runner;
  engine::Text* label = nullptr;
  Spinner* spinner = nullptr;
};

TEST_F(SdlRunnerTest, OnlyFramesThatChangeSomethingAreDrawn) {
  runner->Step();
  ASSERT_EQ(Presented(), 1) << "the first frame is drawn";
  runner->Advance(5.0);
  EXPECT_EQ(Presented(), 1) << "five idle seconds draw nothing";

  label->text = "Changed";
  runner->Step();
  EXPECT_EQ(Presented(), 2) << "a text change is drawn";
  runner->Advance(1.0);
  EXPECT_EQ(Presented(), 2) << "once";

  // A routine's change shows in the frame it happens, not before.
  spinner->StartCoroutine(ChangeTextLater(label, 2.0));
  runner->Advance(1.9);
  EXPECT_EQ(Presented(), 2);
  runner->Advance(0.2);
  EXPECT_EQ(Presented(), 3) << "the routine's text change is drawn";

  // A running animation draws every frame, and stops drawing when it stops.
  spinner->spinning = true;
  for (int i = 0; i < 30; ++i) runner->Step();
  EXPECT_EQ(Presented(), 33) << "thirty frames of spinning";
  spinner->spinning = false;
  runner->Advance(1.0);
  EXPECT_EQ(Presented(), 33);

  // A tap is drawn even where it changes nothing; the idle frames after it are not.
  runner->TapScreen({5.f, 5.f});
  runner->Step();
  EXPECT_EQ(Presented(), 34) << "the frame of the tap";
  runner->Advance(1.0);
  EXPECT_EQ(Presented(), 34);
}

TEST_F(SdlRunnerTest, AStillWindowSleepsUntilTheNextTimerWithinABound) {
  runner->Step();
  EXPECT_EQ(runner->IdleMilliseconds(), 0) << "a frame was just drawn: the next one may change too";
  runner->Step();
  const int bound = runner->IdleMilliseconds();
  EXPECT_GT(bound, 0) << "nothing moves and nothing is due";
  EXPECT_LE(bound, 100) << "the network is still polled promptly";

  // A timer due sooner than the bound is waited for exactly (rounded up to whole milliseconds).
  spinner->StartCoroutine(ChangeTextLater(label, 0.0125));
  EXPECT_EQ(runner->IdleMilliseconds(), 13);
  spinner->Invoke("Soon", [] {}, 0.004);
  EXPECT_EQ(runner->IdleMilliseconds(), 4);
  spinner->CancelInvoke("Soon");

  // Something that moves every frame, or a change not drawn yet, keeps the loop running.
  spinner->spinning = true;
  runner->Step();
  EXPECT_EQ(runner->IdleMilliseconds(), 0);
  spinner->spinning = false;
  runner->Step();  // standing still
  runner->Step();
  EXPECT_GT(runner->IdleMilliseconds(), 0);
  label->text = "Not drawn yet";
  EXPECT_EQ(runner->IdleMilliseconds(), 0);
}

TEST_F(SdlRunnerTest, TheWindowDrawsWithTheRendererItCanHave) {
  // The dummy display has no GL: SDL's software renderer draws, as it would in place of a software GL.
  EXPECT_EQ(runner->RendererName(), "software");
}

}  // namespace
}  // namespace platform::sdl
