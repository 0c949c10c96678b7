#pragma once

#include <optional>
#include <string>

#include "platform/audio/AudioOutput.hpp"
#include "platform/audio/AudioVoices.hpp"  // and the engine types Update takes

namespace platform::web {

// Plays what the engine's audio system records through Web Audio (the page's side, WebPage.js), by
// the window's rules (audio::AudioVoices); the global volume is the master gain. Browsers allow
// sound only after the first touch or key: a looped voice asked before then (the music, from the
// first frame) starts at it, anything else asked before it is skipped.
class WebAudio final : private audio::AudioOutput {
 public:
  void Update(engine::AudioSystem& audio, engine::Resources& resources, const engine::Scene& scene);

 private:
  void SetMasterVolume(float volume) override;
  std::optional<int> StartVoice(const std::string& file, bool loop, float volume) override;
  void SetVoiceVolume(int voice, float volume) override;
  bool VoicePlaying(int voice) override;
  void StopVoice(int voice) override;

  audio::AudioVoices voices_;
};

}  // namespace platform::web
