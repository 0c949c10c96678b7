#include "platform/audio/AudioVoices.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/res/Resources.hpp"
#include "engine/scene/Scene.hpp"

namespace platform::audio {
namespace {

float Clamped(float volume) { return std::clamp(std::isnan(volume) ? 0.f : volume, 0.f, 1.f); }

}  // namespace

void AudioVoices::Update(engine::AudioSystem& audio, engine::Resources& resources, const engine::Scene& scene,
                         AudioOutput& output) {
  const float global = Clamped(audio.globalVolume);
  output.SetMasterVolume(global);
  StartAll(audio, resources, output, global);
  if (!voices_.empty()) Follow(scene, output);
}

void AudioVoices::StartAll(engine::AudioSystem& audio, engine::Resources& resources, AudioOutput& output,
                           float global) {
  std::vector<engine::PlayedSound> played;
  played.swap(audio.played);
  for (const auto& sound : played) {
    const engine::AudioClip* clip = resources.LoadClip(sound.clipPath);
    if (!clip || clip->file.empty()) continue;
    if (!sound.oneShot) {
      // A source's Play restarts its clip: the earlier voice of that clip ends.
      for (const auto& voice : voices_)
        if (voice.clipPath == sound.clipPath) output.StopVoice(voice.id);
      std::erase_if(voices_, [&](const Voice& voice) { return voice.clipPath == sound.clipPath; });
    }
    // The record holds source volume times the global volume; the master volume applies the
    // global part, so the voice keeps only the source's share.
    const float sourceVolume = global > 0.f ? sound.volume / global : 0.f;
    const auto id = output.StartVoice(clip->file, sound.loop, Clamped(sourceVolume));
    if (id && !sound.oneShot) voices_.push_back({sound.clipPath, *id});
  }
}

void AudioVoices::Follow(const engine::Scene& scene, AudioOutput& output) {
  std::set<std::string, std::less<>> playing;
  for (const engine::AudioSource* source : scene.FindObjectsOfType<engine::AudioSource>(true)) {
    if (!source->IsPlaying()) continue;
    playing.insert(source->ClipPath());
    // A looped source whose volume changed (a fade, the settings) is followed as it plays.
    const float volume = source->mute ? 0.f : Clamped(source->Volume());
    for (const auto& voice : voices_)
      if (voice.clipPath == source->ClipPath()) output.SetVoiceVolume(voice.id, volume);
  }
  std::erase_if(voices_, [&](const Voice& voice) {
    if (playing.contains(voice.clipPath) && output.VoicePlaying(voice.id)) return false;
    output.StopVoice(voice.id);
    return true;
  });
}

}  // namespace platform::audio
