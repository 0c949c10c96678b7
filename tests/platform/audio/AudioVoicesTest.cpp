/*
 * Checks how AudioVoices turns the plays recorded by the engine's audio system into voices on an
 * output device. Each Frame steps the engine and then calls Update, which drains the record,
 * starts voices and brings those it keeps in line with their sources. RecordingOutput takes the
 * device's place and remembers the voices it started, even ended ones, so tests can read volumes
 * and stops afterwards. Voice numbers count up from 1, and the music is number 1 because it plays
 * on awake.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/res/Resources.hpp"
#include "engine/scene/Scene.hpp"
#include "platform/audio/AudioVoices.hpp"
#include "platform/headless/HeadlessDevice.hpp"
#include "support/engine/TempFolder.hpp"

namespace platform::audio {
namespace {

// A sound device that only writes down what it was asked. A voice sounds until it is stopped or
// a test ends it (as a clip reaching its end would).
class RecordingOutput final : public AudioOutput {
 public:
  struct Voice {
    std::string file;
    bool loop = false;
    float volume = 0.f;
    bool playing = true;
  };

  // -1 is not a volume that the tests expect, so a master that was never set cannot pass for 0.
  float master = -1.f;
  bool refuse = false;  // as a browser before the first touch
  // Ended voices stay here with playing set to false. The map is ordered by number, so its last
  // entry is the voice started last.
  std::map<int, Voice> voices;
  // Holds the numbers in the order of the stops, repeats included, so a voice stopped twice shows
  // up.
  std::vector<int> stopped;

  void SetMasterVolume(float volume) override { master = volume; }
  std::optional<int> StartVoice(const std::string& file, bool loop, float volume) override {
    // A refusal uses up no number and leaves no entry, so the numbers of later voices stay
    // consecutive.
    if (refuse) return std::nullopt;
    const int id = nextId_++;
    voices[id] = {file, loop, volume, true};
    return id;
  }
  // at throws for a number that was never given out, so addressing an unknown voice fails the
  // test.
  void SetVoiceVolume(int voice, float volume) override { voices.at(voice).volume = volume; }
  bool VoicePlaying(int voice) override { return voices.at(voice).playing; }
  void StopVoice(int voice) override {
    voices.at(voice).playing = false;
    stopped.push_back(voice);
  }

  int Sounding() const {
    int count = 0;
    for (const auto& [id, voice] : voices) count += voice.playing ? 1 : 0;
    return count;
  }

 private:
  int nextId_ = 1;
};

// A scene with a looped music source (volume 0.5, playing on awake), a source for effects and the
// voice bookkeeping over a recording device. The clip files are empty: nothing decodes them here,
// and a clip without a length plays until it is stopped.
class AudioVoicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Write("Audio/Music.wav", "");
    folder.Write("Audio/Beep.wav", "");
    folder.Write("scene.json", R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "Audio/Music", "loop": true, "volume": 0.5}]},
      {"name": "Effects", "components": [{"type": "AudioSource", "clip": "Audio/Beep", "playOnAwake": false}]}
    ]})");
    engine::EngineOptions options;
    options.device = std::make_unique<HeadlessDevice>();
    options.assetsDir = folder.Path().string();
    engine = std::make_unique<engine::Engine>(std::move(options));
    const auto loaded = engine->LoadScene("scene.json");
    // A fatal failure in SetUp keeps the test body from running, where Source would look for
    // objects that were never loaded.
    ASSERT_TRUE(loaded) << loaded.error();
  }

  void Frame() {
    // The engine steps first, so that the music started on awake is already recorded when Update
    // reads the record.
    engine->StepSeconds(1.0 / 60.0);
    voices.Update(engine->GetAudio(), engine->GetResources(), engine->GetScene(), output);
  }
  engine::AudioSource& Source(const char* name) {
    return *engine->GetScene().Find(name)->GetComponent<engine::AudioSource>();
  }
  const engine::AudioClip* Beep() { return engine->GetResources().LoadClip("Audio/Beep"); }
  // The one voice of the music, the first started.
  RecordingOutput::Voice& Music() { return output.voices.at(1); }

  // Members are destroyed in reverse order, so the folder with the scene and the clips outlasts
  // the engine that loads from it.
  enginetest::TempFolder folder;
  std::unique_ptr<engine::Engine> engine;
  RecordingOutput output;
  AudioVoices voices;
};

TEST_F(AudioVoicesTest, WhatTheGameRecordsStartsOnceAndTheRecordIsDrained) {
  Frame();
  ASSERT_EQ(output.voices.size(), 1u);
  EXPECT_EQ(Music().file, folder.File("Audio/Music.wav"));
  EXPECT_TRUE(Music().loop);
  EXPECT_FLOAT_EQ(Music().volume, 0.5f);
  // Were the entry left in the record, the next Update would start the music a second time.
  EXPECT_TRUE(engine->GetAudio().played.empty());
  Frame();
  EXPECT_EQ(output.voices.size(), 1u) << "an entry is played once";
  EXPECT_TRUE(output.stopped.empty());
}

TEST_F(AudioVoicesTest, OneShotsSoundOverEverythingAndAreNeitherFollowedNorStopped) {
  Frame();
  ASSERT_TRUE(Beep());
  Source("Effects").PlayOneShot(Beep());
  Source("Effects").PlayOneShot(Beep());
  Frame();
  EXPECT_EQ(output.Sounding(), 3) << "the music and two beeps at once";
  Source("Music").SetVolume(0.1f);
  Source("Music").Stop();
  Frame();
  EXPECT_EQ(output.stopped, std::vector<int>{1}) << "only the music's own voice ends";
  // The music is voice 1, so the beeps are 2 and 3. Both keep the volume they started with while
  // the music is turned down and stopped.
  EXPECT_FLOAT_EQ(output.voices.at(2).volume, 1.f);
  EXPECT_FLOAT_EQ(output.voices.at(3).volume, 1.f);
}

TEST_F(AudioVoicesTest, PlayingASourceAgainEndsItsEarlierVoiceRatherThanDoubling) {
  Frame();
  // Playing again records a new entry, for which Update stops voice 1 and starts voice 2; the
  // later Stop then ends voice 2.
  Source("Music").Play();
  Frame();
  EXPECT_EQ(output.stopped, std::vector<int>{1});
  EXPECT_EQ(output.Sounding(), 1);
  Source("Music").Stop();
  Frame();
  EXPECT_EQ(output.stopped, (std::vector<int>{1, 2}));
  EXPECT_EQ(output.Sounding(), 0);
  Frame();
  EXPECT_EQ(output.stopped.size(), 2u) << "a voice let go is not stopped again";
}

TEST_F(AudioVoicesTest, TheGlobalVolumeIsTheMastersAndAVoiceKeepsItsSourcesShare) {
  struct Case {
    float global;
    float master;
    float oneShot;  // the beep's source has volume 1
  };
  // At a global volume of 0.25 the quarter goes to the master alone and the beep stays at 1, so
  // the reduction is not applied twice. At 0 and at NaN both the master and the beep come out as
  // 0, while the music keeps its 0.5 and is silenced by the master.
  const Case cases[] = {
      {1.f, 1.f, 1.f}, {0.25f, 0.25f, 1.f}, {0.f, 0.f, 0.f}, {std::numeric_limits<float>::quiet_NaN(), 0.f, 0.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.global);
    engine->GetAudio().globalVolume = c.global;
    Source("Music").Play();
    Source("Effects").PlayOneShot(Beep());
    Frame();
    EXPECT_FLOAT_EQ(output.master, c.master);
    // The beep was played after the music, so it has the highest number and the music the one
    // before it.
    const auto beep = output.voices.rbegin();
    EXPECT_FLOAT_EQ(beep->second.volume, c.oneShot);
    EXPECT_FLOAT_EQ(std::next(beep)->second.volume, 0.5f) << "the music keeps its source's 0.5";
  }
}

TEST_F(AudioVoicesTest, APlayingVoiceFollowsItsSourcesVolumeAndMute) {
  Frame();
  Source("Music").SetVolume(0.2f);
  Frame();
  EXPECT_FLOAT_EQ(Music().volume, 0.2f);
  // mute is set as a plain field, so Update has to read it from the source to bring the voice down
  // to 0.
  Source("Music").mute = true;
  Frame();
  EXPECT_FLOAT_EQ(Music().volume, 0.f);
  EXPECT_TRUE(Music().playing) << "muted, not stopped";
}

TEST_F(AudioVoicesTest, AVoiceThatEndedAtTheDeviceIsLetGo) {
  Frame();
  // Plays the part of a clip that reached its end: the device reports silence although nobody
  // stopped the source.
  Music().playing = false;
  Frame();
  EXPECT_EQ(output.stopped, std::vector<int>{1}) << "told once, so the device can forget it";
  // A voice still followed would go to 0.1 here, so the old 0.5 shows that it was let go.
  Source("Music").SetVolume(0.1f);
  Frame();
  EXPECT_FLOAT_EQ(Music().volume, 0.5f) << "no longer followed";
  EXPECT_EQ(output.stopped.size(), 1u);
}

TEST_F(AudioVoicesTest, AVoiceTheDeviceDidNotStartIsNotKept) {
  Frame();
  // StartVoice now returns nullopt. Voice 1 is stopped all the same, which leaves the source
  // without a voice, and the later Stop finds nothing to end.
  output.refuse = true;
  Source("Music").Play();
  Frame();
  EXPECT_EQ(output.stopped, std::vector<int>{1}) << "the restart ends the earlier voice";
  output.refuse = false;
  Source("Music").Stop();
  Frame();
  EXPECT_EQ(output.stopped.size(), 1u) << "nothing was kept to stop";
}

TEST_F(AudioVoicesTest, AClipWithoutAFilePlaysNothingAndStopsNothing) {
  Frame();
  // This file was never written to the folder. The clip is recorded directly, since no source in
  // the scene holds it.
  const engine::AudioClip ghost{"Audio/Ghost", folder.File("Audio/Ghost.wav"), 1.0};
  engine->GetAudio().Record(ghost, false, false, 1.f);
  Frame();
  EXPECT_EQ(output.voices.size(), 1u);
  EXPECT_TRUE(output.stopped.empty());
  EXPECT_TRUE(Music().playing);
}

}  // namespace
}  // namespace platform::audio
