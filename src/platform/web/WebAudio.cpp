#include "platform/web/WebAudio.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/res/Resources.hpp"
#include "engine/scene/Scene.hpp"
#include "platform/web/WebPage.hpp"

namespace platform::web {
namespace {

float Volume(float volume) { return std::clamp(std::isnan(volume) ? 0.f : volume, 0.f, 1.f); }

}  // namespace

void WebAudio::Update(engine::AudioSystem& audio, engine::Resources& resources, const engine::Scene& scene) {
  std::vector<engine::PlayedSound> played;
  played.swap(audio.played);
  const float global = Volume(audio.globalVolume);
  sosw_audio_master(global);
  for (const auto& sound : played) {
    const engine::AudioClip* clip = resources.LoadClip(sound.clipPath);
    if (!clip || clip->file.empty()) continue;
    if (!sound.oneShot) {
      // A source's Play restarts its clip: the earlier voice of that clip ends.
      for (const auto& voice : voices_)
        if (voice.clipPath == sound.clipPath) sosw_audio_stop(voice.id);
      std::erase_if(voices_, [&](const Voice& voice) { return voice.clipPath == sound.clipPath; });
    }
    // The record holds source volume times the global volume; the master gain applies the global part.
    const float sourceVolume = global > 0.f ? sound.volume / global : 0.f;
    const int id = sosw_audio_play(clip->file.c_str(), sound.loop ? 1 : 0, Volume(sourceVolume));
    if (id != 0 && !sound.oneShot) voices_.push_back({sound.clipPath, id});
  }
  if (voices_.empty()) return;
  std::set<std::string, std::less<>> playing;
  for (const engine::AudioSource* source : scene.FindObjectsOfType<engine::AudioSource>(true)) {
    if (!source->IsPlaying()) continue;
    playing.insert(source->ClipPath());
    for (const auto& voice : voices_)
      if (voice.clipPath == source->ClipPath()) sosw_audio_volume(voice.id, source->mute ? 0.f : Volume(source->Volume()));
  }
  std::erase_if(voices_, [&](const Voice& voice) {
    if (playing.contains(voice.clipPath) && sosw_audio_playing(voice.id)) return false;
    sosw_audio_stop(voice.id);
    return true;
  });
}

}  // namespace platform::web
