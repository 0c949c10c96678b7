#include "engine/res/WavHeader.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
namespace {

std::uint32_t LittleEndian(std::string_view b, std::size_t at, std::size_t size) {
  std::uint32_t v = 0;
  for (std::size_t i = size; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

}  // namespace

// WAV: the "fmt " chunk gives the byte rate and the "data" chunk the size of the samples.
double WavLength(const std::string& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  const auto fileSize = static_cast<std::uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
  in.seekg(0);
  char riff[12] = {};
  if (!in.read(riff, 12)) return 0.0;
  const std::string_view r(riff, 12);
  if (r.substr(0, 4) != "RIFF" || r.substr(8, 4) != "WAVE") return 0.0;
  std::uint64_t byteRate = 0;
  std::optional<std::uint64_t> dataSize;
  while (!(byteRate && dataSize)) {
    char header[8] = {};
    if (!in.read(header, 8)) break;
    const std::string_view h(header, 8);
    const std::uint64_t size = LittleEndian(h, 4, 4);
    const auto bodyStart = static_cast<std::uint64_t>(in.tellg());
    if (h.substr(0, 4) == "fmt ") {
      char fmt[16] = {};
      if (size < 16 || !in.read(fmt, 16)) return 0.0;
      byteRate = LittleEndian(std::string_view(fmt, 16), 8, 4);
    } else if (h.substr(0, 4) == "data") {
      // Streamed recordings leave the size at its maximum: what the file holds is what plays.
      dataSize = std::min(size, fileSize > bodyStart ? fileSize - bodyStart : 0);
    }
    const std::uint64_t next = bodyStart + size + (size & 1);  // chunks are padded to even sizes
    if (next >= fileSize) break;
    in.seekg(static_cast<std::streamoff>(next));
  }
  if (!byteRate || !dataSize) return 0.0;
  return static_cast<double>(*dataSize) / static_cast<double>(byteRate);
}

}  // namespace engine
