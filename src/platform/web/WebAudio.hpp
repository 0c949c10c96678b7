#pragma once

#include <string>
#include <vector>

namespace engine {
class AudioSystem;
class Resources;
class Scene;
}  // namespace engine

namespace platform::web {

// Plays what the engine's audio system records through Web Audio, by the window's rules: each
// frame it takes the new entries of `played`; a one-shot sounds over whatever else plays; a
// source's own Play (looped or not) gets a voice of its own, stopped when no source playing that
// clip is left in the scene; the global volume is the master gain. Browsers allow sound only after
// the first touch or key: what is asked before that is skipped.
class WebAudio {
 public:
  void Update(engine::AudioSystem& audio, engine::Resources& resources, const engine::Scene& scene);

 private:
  struct Voice {
    std::string clipPath;
    int id = 0;
  };
  std::vector<Voice> voices_;
};

}  // namespace platform::web
