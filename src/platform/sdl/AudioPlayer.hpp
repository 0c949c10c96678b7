#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/sdl/SdlHandles.hpp"

namespace engine {
class AudioSystem;
class Resources;
class Scene;
}  // namespace engine

namespace platform::sdl {

// Plays what the engine's audio system records, through SDL_mixer. Each frame it takes the new
// entries of `played`: a one-shot goes to any free channel, over whatever else sounds; a source's
// own Play (looped or not) gets a channel of its own, which is stopped when no source playing that
// clip is left in the scene. The global volume is the mixer's master volume (0 silences
// everything). Clips are WAV files loaded once by file. Without an audio device it does nothing.
class AudioPlayer {
 public:
  static constexpr int kChannels = 24;

  AudioPlayer();
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  bool Available() const { return open_; }
  // One frame: play the new entries, follow the sources, apply the global volume.
  void Update(engine::AudioSystem& audio, engine::Resources& resources, const engine::Scene& scene);

 private:
  struct Voice {
    std::string clipPath;
    int channel = -1;
  };

  Mix_Chunk* Chunk(const std::string& file);

  bool open_ = false;
  std::map<std::string, ChunkHandle, std::less<>> chunks_;
  std::set<std::string, std::less<>> missing_;
  std::vector<Voice> voices_;  // channels that belong to a source's Play
};

}  // namespace platform::sdl
