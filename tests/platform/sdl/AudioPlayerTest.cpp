/*
 * Steps a real engine on a headless device next to an SDL mixer player, then asks SDL_mixer which
 * channels are busy and how loud they are. The fixture writes two 30-second clips and a scene to a
 * temporary folder, loads the scene and opens the player. Tests change sources or the audio
 * system, then call Frame() to carry the change to the mixer. The clips far outlast a test, so a
 * channel does not go idle by running out.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Engine.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/res/Resources.hpp"
#include "engine/scene/Scene.hpp"
#include "platform/headless/HeadlessDevice.hpp"
#include "platform/sdl/AudioPlayer.hpp"
#include "support/engine/TempFolder.hpp"

namespace platform::sdl {
namespace {

// A silent mono 16-bit WAV of `seconds`, long enough to be still playing when the test looks.
std::string SilentWav(double seconds) {
  const std::uint32_t rate = 22050;
  const auto samples = static_cast<std::uint32_t>(rate * seconds);
  const std::uint32_t dataBytes = samples * 2;
  std::string wav;
  // RIFF numbers are little-endian; shifting gives that order on any host, so 22050 (0x5622)
  // becomes 22 56 00 00.
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto put16 = [&](std::uint16_t v) {
    wav.push_back(static_cast<char>(v & 0xFF));
    wav.push_back(static_cast<char>(v >> 8));
  };
  wav += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36. Thirty seconds
  // hold 661500 samples, or 1323000 data bytes, so 1323036 is written.
  put32(36 + dataBytes);
  wav += "WAVEfmt ";
  put32(16);
  put16(1);
  put16(1);
  put32(rate);
  put32(rate * 2);
  put16(2);
  put16(16);
  wav += "data";
  put32(dataBytes);
  wav.append(dataBytes, '\0');
  return wav;
}

// The mixer on SDL's dummy output, which needs no sound card yet plays in real time, so channels
// stay busy for a clip's length.
class AudioPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the player opens the audio device, since SDL picks its driver then; the 1
    // replaces a value already set.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    folder.Write("Audio/Music.wav", SilentWav(30));
    folder.Write("Audio/Beep.wav", SilentWav(30));
    folder.Write("scene.json", R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "Audio/Music", "loop": true, "volume": 0.5}]},
      {"name": "Effects", "components": [{"type": "AudioSource", "clip": "Audio/Beep", "playOnAwake": false}]}
    ]})");
    auto device = std::make_unique<HeadlessDevice>();
    engine::EngineOptions options;
    options.device = std::move(device);
    options.assetsDir = folder.Path().string();
    engine = std::make_unique<engine::Engine>(std::move(options));
    const auto loaded = engine->LoadScene("scene.json");
    ASSERT_TRUE(loaded) << loaded.error();
    player = std::make_unique<AudioPlayer>();
    ASSERT_TRUE(player->Available());
  }
  void TearDown() override {
    // Also runs after a failed assertion in SetUp, when either pointer may still be null; reset()
    // accepts that.
    player.reset();
    engine.reset();
  }

  void Frame() {
    // The engine steps first, so sounds started in this step reach the mixer in the same frame.
    engine->StepSeconds(1.0 / 60.0);
    player->Update(engine->GetAudio(), engine->GetResources(), engine->GetScene());
  }
  engine::AudioSource& Source(const char* name) {
    return *engine->GetScene().Find(name)->GetComponent<engine::AudioSource>();
  }
  // With -1 SDL_mixer returns the number of playing channels, not a yes or no.
  static int Busy() { return Mix_Playing(-1); }

  // Declared first and so destroyed last: the files outlive the engine and player.
  enginetest::TempFolder folder;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<AudioPlayer> player;
};

TEST_F(AudioPlayerTest, WhatTheGameRecordsIsPlayedAndTheRecordIsDrained) {
  Frame();  // the music plays on awake
  EXPECT_EQ(Busy(), 1);
  EXPECT_TRUE(engine->GetAudio().played.empty()) << "each entry is played once";
  Frame();
  EXPECT_EQ(Busy(), 1) << "no replay of old entries";
}

TEST_F(AudioPlayerTest, OneShotsOverlapOnFreeChannels) {
  Frame();
  const engine::AudioClip* beep = engine->GetResources().LoadClip("Audio/Beep");
  ASSERT_TRUE(beep);
  Source("Effects").PlayOneShot(beep);
  Source("Effects").PlayOneShot(beep);
  Frame();
  EXPECT_EQ(Busy(), 3) << "music and two beeps at once";
}

TEST_F(AudioPlayerTest, AStoppedSourceFallsSilentAndAReplayRestartsRatherThanDoubles) {
  Frame();
  Source("Music").Play();
  Frame();
  EXPECT_EQ(Busy(), 1) << "playing again restarts the clip on its own channel";
  Source("Music").Stop();
  Frame();
  EXPECT_EQ(Busy(), 0);
}

TEST_F(AudioPlayerTest, TheGlobalVolumeIsTheMastersAndTheSourceVolumeTheChannels) {
  Frame();
  EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
  int channel = -1;
  // Only the music is playing, so the one busy channel is its own.
  for (int i = 0; i < AudioPlayer::kChannels; ++i)
    if (Mix_Playing(i)) channel = i;
  ASSERT_GE(channel, 0);
  // A volume of -1 only queries. Half of 128 is 64, with 1 allowed for rounding.
  EXPECT_NEAR(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 2, 1);
  engine->GetAudio().globalVolume = 0.f;
  Frame();
  EXPECT_EQ(Mix_MasterVolume(-1), 0) << "zero mutes everything";
  engine->GetAudio().globalVolume = 0.25f;
  Frame();
  EXPECT_NEAR(Mix_MasterVolume(-1), MIX_MAX_VOLUME / 4, 1);
  EXPECT_NEAR(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 2, 1) << "the source's own share is kept";
}

TEST_F(AudioPlayerTest, AMissingClipFilePlaysNothingAndDoesNotStopTheRest) {
  Frame();
  // No such file was written to the folder, so the one busy channel expected below is the music.
  engine::AudioClip ghost{"Audio/Ghost", folder.File("Audio/Ghost.wav"), 1.0};
  engine->GetAudio().Record(ghost, true, false, 1.f);
  Frame();
  EXPECT_EQ(Busy(), 1);
}

}  // namespace
}  // namespace platform::sdl
