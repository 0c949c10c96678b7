/*
 * Update drains the sounds the engine recorded, turns each clip into a cached chunk and starts it
 * on a mixer channel, then walks the scene's sources to adjust or stop the channels listed in
 * voices_. One-shots never enter that list and simply run out. The constructor sets open_ once;
 * without a device, Update still drains the record but plays nothing.
 */
#include "platform/sdl/AudioPlayer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/core/Log.hpp"
#include "engine/res/Resources.hpp"
#include "engine/scene/Scene.hpp"

namespace platform::sdl {
namespace {

// NaN is replaced first because a clamp would let it through and rounding it gives no usable
// number. MIX_MAX_VOLUME is 128, so 0.5 becomes 64.
int MixerVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(std::isnan(volume) ? 0.f : volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

AudioPlayer::AudioPlayer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::Log::Debug(std::string("no sound: ") + SDL_GetError());
    return;
  }
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    engine::Log::Debug(std::string("no sound: ") + Mix_GetError());
    // The subsystem is already up here, so it is given back; open_ stays false and the destructor
    // will not quit it twice.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(kChannels);
  open_ = true;
}

AudioPlayer::~AudioPlayer() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  // Chunks go after the channels halt, so none is still playing, and before the mixer that loaded
  // them closes.
  chunks_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The pointer is borrowed: chunks_ owns the sound until the destructor. A failed file goes into
// missing_, so it is logged once and not read from disk again.
Mix_Chunk* AudioPlayer::Chunk(const std::string& file) {
  if (file.empty() || missing_.contains(file)) return nullptr;
  if (auto it = chunks_.find(file); it != chunks_.end()) return it->second.get();
  ChunkHandle chunk(Mix_LoadWAV(file.c_str()));
  if (!chunk) {
    missing_.insert(file);
    engine::Log::Debug("sound \"" + file + "\" not played: " + Mix_GetError());
    return nullptr;
  }
  Mix_Chunk* raw = chunk.get();
  chunks_.emplace(file, std::move(chunk));
  return raw;
}

void AudioPlayer::Update(engine::AudioSystem& audio, engine::Resources& resources, const engine::Scene& scene) {
  std::vector<engine::PlayedSound> played;
  // Swapping before the device check keeps the record from growing frame after frame when there is
  // no sound.
  played.swap(audio.played);
  if (!open_) return;

  const float global = std::clamp(std::isnan(audio.globalVolume) ? 0.f : audio.globalVolume, 0.f, 1.f);
  Mix_MasterVolume(MixerVolume(global));

  for (const auto& sound : played) {
    const engine::AudioClip* clip = resources.LoadClip(sound.clipPath);
    Mix_Chunk* chunk = clip ? Chunk(clip->file) : nullptr;
    if (!chunk) continue;
    if (!sound.oneShot) {
      // A source's Play restarts its clip: the earlier voice of that clip ends.
      for (auto& voice : voices_)
        if (voice.clipPath == sound.clipPath) Mix_HaltChannel(voice.channel);
      std::erase_if(voices_, [&](const Voice& voice) { return voice.clipPath == sound.clipPath; });
    }
    const int channel = Mix_PlayChannel(-1, chunk, sound.loop ? -1 : 0);
    if (channel < 0) continue;
    // The record holds source volume times the global volume; the master volume applies the
    // global part, so the channel keeps only the source's share.
    const float sourceVolume = global > 0.f ? sound.volume / global : 0.f;
    // A recorded 0.4 at global 0.5 gives 0.8 here, or 102 of 128; the master volume then halves it
    // back to 0.4.
    Mix_Volume(channel, MixerVolume(sourceVolume));
    if (!sound.oneShot) voices_.push_back({sound.clipPath, channel});
  }

  if (voices_.empty()) return;
  std::set<std::string, std::less<>> playing;
  for (const engine::AudioSource* source : scene.FindObjectsOfType<engine::AudioSource>(true)) {
    if (!source->IsPlaying()) continue;
    playing.insert(source->ClipPath());
    // A looped source whose volume changed (a fade, the settings) is followed as it plays.
    for (const auto& voice : voices_)
      if (voice.clipPath == source->ClipPath()) Mix_Volume(voice.channel, MixerVolume(source->mute ? 0.f : source->Volume()));
  }
  // Voices are matched by clip path, not by source, so one keeps its channel while any source
  // plays that clip. A finished channel is dropped too.
  std::erase_if(voices_, [&](const Voice& voice) {
    if (playing.contains(voice.clipPath) && Mix_Playing(voice.channel)) return false;
    if (Mix_Playing(voice.channel)) Mix_HaltChannel(voice.channel);
    return true;
  });
}

}  // namespace platform::sdl
