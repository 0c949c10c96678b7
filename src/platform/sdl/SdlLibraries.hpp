#pragma once

#include <string>

namespace platform::sdl {

// SDL and its image and font libraries, started for as long as this object lives. Sound is
// started separately (AudioPlayer), because a machine without a sound card still plays the game.
class SdlLibraries {
 public:
  SdlLibraries() = default;
  SdlLibraries(const SdlLibraries&) = delete;
  SdlLibraries& operator=(const SdlLibraries&) = delete;
  ~SdlLibraries();

  // False with a message naming what failed.
  bool Start(std::string* error);

 private:
  bool video_ = false;
  bool images_ = false;
  bool fonts_ = false;
};

}  // namespace platform::sdl
