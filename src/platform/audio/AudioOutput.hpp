#pragma once

#include <optional>
#include <string>

namespace platform::audio {

// A sound device as AudioVoices drives it: one master volume, and voices started from a clip's
// file, each named by an id of the device's choosing, that can be asked whether they still sound,
// given a new volume and stopped. Every volume handed in is already in 0..1. It keeps no account of
// which voice belongs to what: that is AudioVoices' part.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  virtual void SetMasterVolume(float volume) = 0;
  // No id when the voice could not start (the file does not load, no voice is free, sound is not
  // allowed yet).
  virtual std::optional<int> StartVoice(const std::string& file, bool loop, float volume) = 0;
  virtual void SetVoiceVolume(int voice, float volume) = 0;
  // Not const: a device may forget a voice once it has found it ended.
  virtual bool VoicePlaying(int voice) = 0;
  // Also called for a voice that has ended by itself, so the device can forget it.
  virtual void StopVoice(int voice) = 0;
};

}  // namespace platform::audio
