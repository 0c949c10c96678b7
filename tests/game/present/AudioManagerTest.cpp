/*
 * Checks the background music, the short effects and the sound switch. The stored setting is read
 * when the scene starts and decides the global volume and the button's picture; the switch then
 * changes setting, volume and picture together. Muting sets the volume to 0 but stops nothing, so
 * the tests look for sounds in the audio system's list of played clips even when sound is off.
 * Effects last 3 s on sources of their own, and a change of music also takes 3 s, so the tests
 * look just before and just after that moment.
 */
#include "game/present/AudioManager.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/store/PrefStore.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "game/profile/PrefKeys.hpp"
#include "support/game/ProfileWorld.hpp"

namespace game {
namespace {

using testing::ProfileWorld;
using testing::ScratchFolder;

// The button is wired through onClick, so a click in a test runs the same path as a tap in the
// game.
constexpr const char* kScene = R"({"objects": [
  {"name": "Sound", "components": [{"type": "AudioManager", "bgAudioClip": "Audio/BgMusic", "soundBtn": "Canvas/SoundButton"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
    "children": [
      {"name": "SoundButton", "components": [{"type": "RectTransform"}, {"type": "Image"},
        {"type": "Button", "onClick": ["AudioManager.TurnSoundOnOff"]}]}
    ]}
]})";

// The audio manager on a scene; the stored setting is written before the scene starts.
class AudioManagerTest : public ::testing::Test {
 protected:
  // With no value the key is never written, as on a fresh install; 0 starts muted. The value has
  // to be stored before Load, because the manager reads it at the start.
  void Start(std::optional<int> storedSetting = std::nullopt) {
    if (storedSetting) world.Engine().GetPrefs().SetInt(PrefKeys::kIsSoundOn, *storedSetting);
    world.Load(kScene);
    world.Step();
    audio = world.Get<AudioManager>("Sound");
    ASSERT_NE(audio, nullptr);
  }
  float Volume() { return world.Engine().GetAudio().globalVolume; }
  std::string ButtonPicture() { return world.Get<engine::Image>("Canvas/SoundButton")->sprite.Path(); }
  // Copies the entries for one clip, counted since the world began and not since the last call.
  std::vector<engine::PlayedSound> Played(std::string_view clip) {
    std::vector<engine::PlayedSound> out;
    for (auto& p : world.Engine().GetAudio().played)
      if (p.clipPath == clip) out.push_back(p);
    return out;
  }
  std::size_t Sources() { return world.Find("Sound")->GetComponents<engine::AudioSource>().size(); }

  ProfileWorld world;
  AudioManager* audio = nullptr;
};

TEST_F(AudioManagerTest, FreshInstallStartsWithSoundOnAndTheMusicLooping) {
  Start();
  EXPECT_EQ(Volume(), 1.f);
  EXPECT_EQ(ButtonPicture(), "Sprites/Buttons/SoundOn");
  auto music = Played("Audio/BgMusic");
  ASSERT_EQ(music.size(), 1u);
  EXPECT_TRUE(music[0].loop);
  EXPECT_TRUE(audio->bgSource->IsPlaying());
}

TEST_F(AudioManagerTest, SoundButtonFlipsTheSettingTheVolumeAndThePicture) {
  Start();
  ASSERT_TRUE(world.Get<engine::Button>("Canvas/SoundButton")->Click());
  // The default of -1 is neither on nor off, so a key that was never written cannot pass for a
  // stored 0.
  EXPECT_EQ(world.Engine().GetPrefs().GetInt(PrefKeys::kIsSoundOn, -1), 0);
  EXPECT_EQ(Volume(), 0.f);
  EXPECT_EQ(ButtonPicture(), "Sprites/Buttons/SoundOff");

  audio->TurnSoundOnOff();
  EXPECT_EQ(world.Engine().GetPrefs().GetInt(PrefKeys::kIsSoundOn, -1), 1);
  EXPECT_EQ(Volume(), 1.f);
  EXPECT_EQ(ButtonPicture(), "Sprites/Buttons/SoundOn");
}

TEST_F(AudioManagerTest, StoredOffStartsMutedAndEffectsAreSilent) {
  Start(0);
  EXPECT_EQ(Volume(), 0.f);
  EXPECT_EQ(ButtonPicture(), "Sprites/Buttons/SoundOff");
  EXPECT_TRUE(audio->bgSource->IsPlaying()) << "the music runs muted";
  audio->SelectorSound();
  auto beeps = Played("Audio/Beep8");
  ASSERT_EQ(beeps.size(), 1u);
  // The effect is still played and listed, only at volume 0.
  EXPECT_EQ(beeps[0].volume, 0.f);
}

TEST_F(AudioManagerTest, UnknownStoredValueChangesNeitherVolumeNorPicture) {
  // 0.7 is neither of the two volumes the switch sets, so any write to it would show.
  world.Engine().GetAudio().globalVolume = 0.7f;
  Start(5);
  EXPECT_EQ(Volume(), 0.7f);
  EXPECT_EQ(ButtonPicture(), "");
  audio->TurnSoundOnOff();
  // The switch flips only 0 and 1; with 5 stored it does nothing.
  EXPECT_EQ(world.Engine().GetPrefs().GetInt(PrefKeys::kIsSoundOn), 5);
}

TEST_F(AudioManagerTest, SettingSurvivesARestart) {
  ScratchFolder folder;
  {
    ProfileWorld first(folder.Path());
    first.Load(kScene);
    first.Step();
    first.Get<AudioManager>("Sound")->TurnSoundOnOff();
    first.Step();
  }
  // The first world is closed by now, so the setting can reach this one only through the shared
  // folder.
  ProfileWorld second(folder.Path());
  second.Load(kScene);
  second.Step();
  EXPECT_EQ(second.Engine().GetAudio().globalVolume, 0.f);
  EXPECT_EQ(second.Get<engine::Image>("Canvas/SoundButton")->sprite.Path(), "Sprites/Buttons/SoundOff");
}

TEST_F(AudioManagerTest, EachEffectGetsItsOwnSourceForThreeSeconds) {
  Start();
  // Taken after the start, so the music's own source is already counted.
  const std::size_t before = Sources();
  audio->LineDrawSound();
  audio->LineDrawSound();  // two lines from one move overlap
  audio->CoinCollectionSound();
  EXPECT_EQ(Played("Audio/Bleep-sound").size(), 2u);
  EXPECT_EQ(Played("Audio/Coin-collect").size(), 1u);
  EXPECT_EQ(Sources(), before + 3);
  EXPECT_NE(audio->lineDrawAudio, nullptr);
  EXPECT_EQ(audio->lineDrawClip->path, "Audio/Bleep-sound");
  EXPECT_TRUE(audio->bgSource->IsPlaying()) << "effects never cut the music";

  world.Advance(2.9);
  EXPECT_EQ(Sources(), before + 3);
  // Comes to 3.1 s in all. The three sources are removed, and the field is null again rather than
  // pointing at a removed source.
  world.Advance(0.2);
  EXPECT_EQ(Sources(), before);
  EXPECT_EQ(audio->lineDrawAudio, nullptr);
}

TEST_F(AudioManagerTest, ChangingTheMusicDucksForThreeSecondsThenPlaysTheNewLoop) {
  Start();
  audio->ChangeBGSound("GameMusic");
  // The old music is turned down to 0.2 at once, while the new clip starts only after the 3 s.
  EXPECT_FLOAT_EQ(Volume(), 0.2f);
  world.Advance(2.9);
  EXPECT_FLOAT_EQ(Volume(), 0.2f);
  EXPECT_TRUE(Played("Audio/GameMusic").empty());
  world.Advance(0.2);
  EXPECT_EQ(Volume(), 1.f);
  auto music = Played("Audio/GameMusic");
  ASSERT_EQ(music.size(), 1u);
  EXPECT_TRUE(music[0].loop);
  EXPECT_EQ(audio->bgSource->ClipPath(), "Audio/GameMusic");
}

TEST_F(AudioManagerTest, ChangingTheMusicWhileMutedStaysMutedAndIsHeardOnceSwitchedOn) {
  Start(0);
  audio->ChangeBGSound("GameMusic");
  // Neither the ducking to 0.2 nor the return to full volume at the end may unmute a player who
  // switched sound off.
  EXPECT_EQ(Volume(), 0.f);
  world.Advance(3.1);
  EXPECT_EQ(Volume(), 0.f);
  EXPECT_EQ(ButtonPicture(), "Sprites/Buttons/SoundOff");
  // The new music runs silently, so switching sound on later is heard at once.
  EXPECT_TRUE(audio->bgSource->IsPlaying());
  audio->TurnSoundOnOff();
  EXPECT_EQ(Volume(), 1.f);
  EXPECT_TRUE(audio->bgSource->IsPlaying());
}

// An unknown name still ends the old music: after the 3 s the clip is null and nothing plays.
TEST_F(AudioManagerTest, MissingMusicClipLeavesTheMusicSilent) {
  Start();
  audio->ChangeBGSound("NoSuchTune");
  world.Advance(3.1);
  EXPECT_FALSE(audio->bgSource->IsPlaying());
  EXPECT_EQ(audio->bgAudioClip, nullptr);
}

}  // namespace
}  // namespace game
