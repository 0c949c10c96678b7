#pragma once

#include <string>
#include <vector>

namespace engine {

struct AudioClip;
class AudioSource;

// What was asked of the speakers, in order. Headless, this record is all there is; the SDL
// platform also plays it (it drains `played` each frame and follows the sources' state).
struct PlayedSound {
  std::string clipPath;
  bool oneShot = false;
  bool loop = false;
  float volume = 1.f;  // source volume times global volume at the time of playing
};

// The global output volume and the record of what played. One per engine.
class AudioSystem {
 public:
  float globalVolume = 1.f;  // 0 mutes everything
  std::vector<PlayedSound> played;

  void Record(const AudioClip& clip, bool oneShot, bool loop, float sourceVolume);
};

}  // namespace engine
