#pragma once

#include <string>

namespace engine {

// A sound loaded by resource path; owned by Resources for the whole run.
struct AudioClip {
  std::string path;     // resource path, "Audio/Beep8"
  std::string file;     // the file it came from
  double length = 0.0;  // seconds, when the file tells
};

}  // namespace engine
