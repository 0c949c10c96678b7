#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/audio/AudioOutput.hpp"
#include "platform/audio/AudioVoices.hpp"  // and the engine types Update takes
#include "platform/sdl/SdlHandles.hpp"

namespace platform::sdl {

// Plays what the engine's audio system records, through SDL_mixer, by the rules of
// audio::AudioVoices: a voice is a mixer channel (a one-shot takes any free one), the global volume
// is the mixer's master volume (0 silences everything). Clips are WAV files loaded once by file.
// Without an audio device it plays nothing and only drains the record.
class AudioPlayer final : private audio::AudioOutput {
 public:
  static constexpr int kChannels = 24;

  AudioPlayer();
  ~AudioPlayer() override;
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  bool Available() const { return open_; }
  // One frame: play the new entries, follow the sources, apply the global volume.
  void Update(engine::AudioSystem& audio, engine::Resources& resources, const engine::Scene& scene);

 private:
  void SetMasterVolume(float volume) override;
  std::optional<int> StartVoice(const std::string& file, bool loop, float volume) override;
  void SetVoiceVolume(int channel, float volume) override;
  bool VoicePlaying(int channel) override;
  void StopVoice(int channel) override;

  Mix_Chunk* Chunk(const std::string& file);

  bool open_ = false;
  std::map<std::string, ChunkHandle, std::less<>> chunks_;
  std::set<std::string, std::less<>> missing_;
  audio::AudioVoices voices_;
};

}  // namespace platform::sdl
