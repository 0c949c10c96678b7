/*
 * Opens the SDL mixer and supplies the voice operations that AudioVoices calls back into during
 * Update. A started voice is known by its channel number, which later volume, playing and stop
 * calls take. Sound files load on first use and stay cached until the destructor. If the device
 * does not open, the other calls are never driven from Update.
 */
#include "platform/sdl/AudioPlayer.hpp"

#include <cmath>

#include "engine/audio/AudioSystem.hpp"
#include "engine/core/Log.hpp"

namespace platform::sdl {
namespace {

// The voice bookkeeping hands volumes in 0..1.
int MixerVolume(float volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }

}  // namespace

AudioPlayer::AudioPlayer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::Log::Debug(std::string("no sound: ") + SDL_GetError());
    return;
  }
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    engine::Log::Debug(std::string("no sound: ") + Mix_GetError());
    // Undoes the successful subsystem start, since the destructor returns early while open_ is
    // false.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(kChannels);
  open_ = true;
}

AudioPlayer::~AudioPlayer() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  // Playback is halted first, then the clips go while the mixer is still open.
  chunks_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* AudioPlayer::Chunk(const std::string& file) {
  if (file.empty() || missing_.contains(file)) return nullptr;
  if (auto it = chunks_.find(file); it != chunks_.end()) return it->second.get();
  ChunkHandle chunk(Mix_LoadWAV(file.c_str()));
  if (!chunk) {
    // A failed file is remembered, so it is neither read nor logged again during this player's
    // life.
    missing_.insert(file);
    engine::Log::Debug("sound \"" + file + "\" not played: " + Mix_GetError());
    return nullptr;
  }
  Mix_Chunk* raw = chunk.get();
  chunks_.emplace(file, std::move(chunk));
  return raw;
}

void AudioPlayer::Update(engine::AudioSystem& audio, engine::Resources& resources, const engine::Scene& scene) {
  if (!open_) {
    audio.played.clear();
    return;
  }
  voices_.Update(audio, resources, scene, *this);
}

void AudioPlayer::SetMasterVolume(float volume) { Mix_MasterVolume(MixerVolume(volume)); }

std::optional<int> AudioPlayer::StartVoice(const std::string& file, bool loop, float volume) {
  Mix_Chunk* chunk = Chunk(file);
  if (!chunk) return std::nullopt;
  // Channel -1 takes a free one, and -1 loops repeat until stopped. With every channel busy the
  // call gives -1 and the sound is dropped.
  const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0) return std::nullopt;
  Mix_Volume(channel, MixerVolume(volume));
  return channel;
}

void AudioPlayer::SetVoiceVolume(int channel, float volume) { Mix_Volume(channel, MixerVolume(volume)); }

bool AudioPlayer::VoicePlaying(int channel) { return Mix_Playing(channel) != 0; }

void AudioPlayer::StopVoice(int channel) { Mix_HaltChannel(channel); }

}  // namespace platform::sdl
