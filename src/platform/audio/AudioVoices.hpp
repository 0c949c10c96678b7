#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioOutput.hpp"

namespace engine {
class AudioSystem;
class Resources;
class Scene;
}  // namespace engine

namespace platform::audio {

// Turns what the engine's audio system records into voices on a sound device, by one set of rules
// for the window and the browser. Each frame it takes the new entries of `played`: a one-shot
// sounds over whatever else plays and is not followed; a source's own Play (looped or not) gets a
// voice of its own, ending the earlier voice of that clip, and that voice follows the source's
// volume and is stopped once no source playing the clip is left in the scene. The global volume is
// the device's master volume; a voice gets only its source's share. It loads and plays nothing
// itself: the AudioOutput does.
class AudioVoices {
 public:
  // One frame: drains `played`, starts and stops voices, follows the sources' volumes.
  void Update(engine::AudioSystem& audio, engine::Resources& resources, const engine::Scene& scene,
              AudioOutput& output);

 private:
  struct Voice {
    std::string clipPath;
    int id = 0;
  };

  void StartAll(engine::AudioSystem& audio, engine::Resources& resources, AudioOutput& output, float global);
  void Follow(const engine::Scene& scene, AudioOutput& output);

  std::vector<Voice> voices_;  // the voices of sources' Play, in the order they started
};

}  // namespace platform::audio
