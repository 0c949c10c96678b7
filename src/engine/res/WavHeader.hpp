#pragma once

#include <string>

namespace engine {

// The playing time in seconds of a PCM WAV file, from its "fmt " and "data" chunks; 0 when the
// file is not a WAV file it can read.
double WavLength(const std::string& file);

}  // namespace engine
