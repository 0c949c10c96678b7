/*
 * Hands the scene's sound to voices_, which works through this object as its AudioOutput;
 * starting, stopping and volume changes go straight on to the page's sosw_audio functions.
 */
#include "platform/web/WebAudio.hpp"

#include "platform/web/WebPage.hpp"

namespace platform::web {

void WebAudio::Update(engine::AudioSystem& audio, engine::Resources& resources, const engine::Scene& scene) {
  // *this converts to AudioOutput only inside the class, because the base is private.
  voices_.Update(audio, resources, scene, *this);
}

void WebAudio::SetMasterVolume(float volume) { sosw_audio_master(volume); }

std::optional<int> WebAudio::StartVoice(const std::string& file, bool loop, float volume) {
  // The page answers 0 for a voice it did not start.
  const int id = sosw_audio_play(file.c_str(), loop ? 1 : 0, volume);
  if (id == 0) return std::nullopt;
  return id;
}

void WebAudio::SetVoiceVolume(int voice, float volume) { sosw_audio_volume(voice, volume); }

bool WebAudio::VoicePlaying(int voice) { return sosw_audio_playing(voice) != 0; }

void WebAudio::StopVoice(int voice) { sosw_audio_stop(voice); }

}  // namespace platform::web
