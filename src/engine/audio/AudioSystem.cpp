#include "engine/audio/AudioSystem.hpp"

#include <algorithm>

#include "engine/audio/AudioClip.hpp"

namespace engine {

void AudioSystem::Record(const AudioClip& clip, bool oneShot, bool loop, float sourceVolume) {
  // Recorded even when silent, so what the game asked for stays visible.
  const float volume = std::max(sourceVolume, 0.f) * std::max(globalVolume, 0.f);
  played.push_back({clip.path, oneShot, loop, volume});
}

}  // namespace engine
