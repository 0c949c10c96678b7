/*
 * Reads and writes whole files of bytes and finds a picture's size from its header fields alone.
 * PixelSize sends data that starts like a JPEG to JpegSize, which walks from segment to segment,
 * and everything else to PngSize, which checks fixed offsets. Both read numbers through BigEndian,
 * which does no bounds check, so they test the buffer length first.
 */
#include "game/profile/PictureFile.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace game {

namespace {
// Reads count bytes, highest first: 0x01 0x2C gives 1 * 256 + 44 = 300. More than 4 bytes would
// push the high ones out of the result.
std::uint32_t BigEndian(const PictureFile::Bytes& b, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | b[at + static_cast<std::size_t>(i)];
  return value;
}

std::optional<engine::Vec2> JpegSize(const PictureFile::Bytes& b) {
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return std::nullopt;
    const unsigned char marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {  // no length
      at += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker's, so a value below 2 is damage. A
    // segment at 2 with length 16 puts the next one at 2 + 2 + 16 = 20.
    const std::uint32_t length = BigEndian(b, at + 2, 2);
    if (length < 2) return std::nullopt;
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      // One precision byte follows the length, then height before width, two bytes each, so the
      // last byte read is at + 8.
      if (at + 9 > b.size()) return std::nullopt;
      const auto height = BigEndian(b, at + 5, 2);
      const auto width = BigEndian(b, at + 7, 2);
      if (width == 0 || height == 0) return std::nullopt;
      return engine::Vec2{static_cast<float>(width), static_cast<float>(height)};
    }
    at += 2 + length;
  }
  return std::nullopt;
}

std::optional<engine::Vec2> PngSize(const PictureFile::Bytes& b) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Signature (8), chunk length (4), chunk type (4), width (4) and height (4) make 24 bytes.
  if (b.size() < 24) return std::nullopt;
  for (std::size_t i = 0; i < 8; ++i)
    if (b[i] != kSignature[i]) return std::nullopt;
  if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
  const auto width = BigEndian(b, 16, 4);
  const auto height = BigEndian(b, 20, 4);
  if (width == 0 || height == 0) return std::nullopt;
  return engine::Vec2{static_cast<float>(width), static_cast<float>(height)};
}
}  // namespace

std::optional<PictureFile::Bytes> PictureFile::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses keep this from being parsed as a function declaration. An empty file
  // gives an empty vector, not nullopt.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool PictureFile::Write(const std::string& path, const Bytes& bytes) {
  const std::string temporary = path + ".tmp";
  {
    // The inner scope closes the stream before the rename; the flush lets the check after it see a
    // failed write of buffered bytes.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) std::filesystem::remove(temporary, ec);
  return !ec;
}

bool PictureFile::IsJpeg(const Bytes& bytes) { return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF; }

std::optional<engine::Vec2> PictureFile::PixelSize(const Bytes& bytes) {
  if (IsJpeg(bytes)) return JpegSize(bytes);
  return PngSize(bytes);
}

}  // namespace game
