/*
 * Checks what an AudioSource reports to its AudioSystem and for how long it counts as playing. The
 * system's played list is the evidence: Play and PlayOneShot append to it in call order, so tests
 * clear it between cases and then read by index. Playing state is measured against game time,
 * which the tests move through the fixture's world, so no test waits for real sound.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "support/engine/MiniWorld.hpp"
#include "support/engine/TestBag.hpp"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSystem;
using engine::GameObject;

// A source in a live scene recording into its own audio system; time moves only by Step.
class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = world.scene.CreateObject("Speaker")->AddComponent<AudioSource>();
    source->SetOutput(&audio);
    source->SetClip(&beep);
  }

  enginetest::MiniWorld world;
  AudioSystem audio;
  // The last value is the length in seconds. The tests count on beep (0.5) ending well before win
  // (2.0).
  AudioClip beep{"Audio/Beep8", "", 0.5};
  AudioClip win{"Audio/Win", "", 2.0};
  // Belongs to its object in world's scene; the fixture must not delete it.
  AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, RecordsVolumeAsSourceTimesGlobal) {
  struct Case {
    float sourceVolume;
    float globalVolume;
    bool mute;
    float expected;
  };
  // 0.5 x 0.5 gives 0.25, a muted source gives 0 whatever its volume, and a source volume of 2
  // comes out as 1, so the result is capped at full volume.
  const Case cases[] = {{1.f, 1.f, false, 1.f}, {0.5f, 0.5f, false, 0.25f}, {0.8f, 0.f, false, 0.f},
                        {0.8f, 1.f, true, 0.f}, {2.f, 1.f, false, 1.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sourceVolume << " x " << c.globalVolume << (c.mute ? " muted" : ""));
    audio.played.clear();
    audio.globalVolume = c.globalVolume;
    source->SetVolume(c.sourceVolume);
    source->mute = c.mute;
    source->Play();
    source->PlayOneShot(&win, 0.5f);
    ASSERT_EQ(audio.played.size(), 2u);  // silent plays are still recorded
    EXPECT_FLOAT_EQ(audio.played[0].volume, c.expected);
    EXPECT_FALSE(audio.played[0].oneShot);
    EXPECT_EQ(audio.played[0].clipPath, "Audio/Beep8");
    // The one-shot's own scale of 0.5 comes on top of source and global volume: in the second case
    // 0.5 x 0.5 x 0.5 = 0.125.
    EXPECT_FLOAT_EQ(audio.played[1].volume, c.expected * 0.5f);
    EXPECT_TRUE(audio.played[1].oneShot);
    EXPECT_EQ(audio.played[1].clipPath, "Audio/Win");
  }
}

TEST_F(AudioSourceTest, PlayingEndsAfterTheClipLengthInGameTime) {
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  world.Step(0.3);
  EXPECT_TRUE(source->IsPlaying());
  // 0.3 + 0.19 = 0.49 is just short of the 0.5 second clip. The next 0.01 reaches the length
  // exactly, and that already ends it.
  world.Step(0.19);
  EXPECT_TRUE(source->IsPlaying());
  world.Step(0.01);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PlayingAgainRestartsTheLength) {
  source->Play();
  world.Step(0.4);
  source->Play();
  // 0.8 seconds after the first Play, past the clip's 0.5, but 0.4 after the second, which is the
  // one that counts.
  world.Step(0.4);
  EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, LoopPlaysUntilStopped) {
  source->loop = true;
  source->Play();
  world.Run(10.0, 0.5);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_TRUE(audio.played.back().loop);
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, OneShotLeavesThePlayingStateAlone) {
  source->PlayOneShot(&win);
  EXPECT_FALSE(source->IsPlaying());
  source->Play();
  source->PlayOneShot(&win);
  // One second lies between the two lengths: beep is over at 0.5, win would last until 2.0.
  world.Step(1.0);
  EXPECT_FALSE(source->IsPlaying());  // the beep ended; the longer one-shot does not count
}

TEST_F(AudioSourceTest, WithoutAClipNothingIsRecorded) {
  source->SetClip(nullptr);
  source->Play();
  source->PlayOneShot(nullptr);
  EXPECT_TRUE(audio.played.empty());
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenTheObjectFirstRuns) {
  struct Case {
    bool playOnAwake;
    bool hidden;
    std::size_t playsAtCreation;
    std::size_t playsOnceShown;
  };
  // A visible object plays on entering the scene and does not start again later; a hidden one
  // waits until it is shown; without playOnAwake neither moment starts it.
  for (const Case& c : {Case{true, false, 1, 1}, Case{true, true, 0, 1}, Case{false, false, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.playOnAwake << c.hidden);
    audio.played.clear();
    // Built outside the scene, so that the settings are in place before Adopt lets the object run.
    auto tree = std::make_unique<GameObject>("Music");
    auto* music = tree->AddComponent<AudioSource>();
    music->SetOutput(&audio);
    music->SetClip(&win);
    music->playOnAwake = c.playOnAwake;
    tree->SetActive(!c.hidden);
    GameObject* object = world.scene.Adopt(std::move(tree));
    EXPECT_EQ(audio.played.size(), c.playsAtCreation);
    object->SetActive(true);
    // Two steps, so that a start repeated on each frame would show as a higher count.
    world.Step(0.016);
    world.Step(0.016);
    EXPECT_EQ(audio.played.size(), c.playsOnceShown);
  }
}

TEST_F(AudioSourceTest, CopyIsNotPlaying) {
  // Otherwise the copy could start by itself on entering the scene, and the check could not tell
  // that from a copied playing state.
  source->playOnAwake = false;
  source->loop = true;
  source->Play();
  auto* copy = world.scene.Instantiate(source->Owner())->GetComponent<AudioSource>();
  EXPECT_FALSE(copy->IsPlaying());
  EXPECT_TRUE(copy->loop);
}

// Works on a source without a scene or an output: Load just stores the settings, and the clip is
// known by its path. An empty error list shows that the bag's values were accepted.
TEST(AudioSource, LoadsItsSettings) {
  AudioSource source;
  enginetest::TestBag bag;
  bag.Set("clip", "Audio/Beep8").Set("volume", 0.4).Set("loop", true).Set("playOnAwake", false).Set("mute", true);
  source.Load(bag);
  EXPECT_TRUE(bag.errors.empty());
  EXPECT_EQ(source.ClipPath(), "Audio/Beep8");
  EXPECT_FLOAT_EQ(source.Volume(), 0.4f);
  EXPECT_TRUE(source.loop);
  EXPECT_FALSE(source.playOnAwake);
  EXPECT_TRUE(source.mute);
}

}  // namespace
