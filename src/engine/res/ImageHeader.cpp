/*
 * Finds the size of a PNG, SVG or JPEG picture from its header, without decoding the image.
 * ImageSize picks a reader by file extension, and each reader hands the numbers it finds to
 * PositiveSize for a last check. A file that cannot be opened, is cut short or is malformed gives
 * an empty result.
 */
#include "engine/res/ImageHeader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <string_view>

#include "base/FloatChars.hpp"

namespace engine {
namespace {

// Enough of an SVG file to reach its root element past any prolog and comments.
constexpr std::size_t kSvgHeadBytes = 64 * 1024;

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Gives at most count bytes. A shorter file gives what it holds and an unreadable one an empty
// string, so callers must check the length before indexing.
std::string ReadPrefix(const std::string& file, std::size_t count) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

// Bytes 01 2C give 1 * 256 + 44 = 300. The cast to unsigned char keeps bytes from 0x80 up from
// being sign-extended over the higher bits. The caller must make sure that at + size lies within
// b, and a size above 4 would lose the leading bytes.
std::uint32_t BigEndian(std::string_view b, std::size_t at, std::size_t size) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < size; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

std::optional<Vec2> PositiveSize(double width, double height) {
  // Written as !(x > 0) rather than x <= 0 so that NaN is refused as well.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
  return Vec2{static_cast<float>(width), static_cast<float>(height)};
}

// PNG: the signature, then the IHDR chunk, whose first fields are the width and height.
std::optional<Vec2> PngSize(const std::string& file) {
  static constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
  const std::string head = ReadPrefix(file, 24);
  // The 24 bytes are the signature (0-7), the chunk length (8-11, not checked), the chunk name
  // (12-15), the width (16-19) and the height (20-23).
  if (head.size() < 24 || std::string_view(head).substr(0, 8) != kSignature ||
      std::string_view(head).substr(12, 4) != "IHDR")
    return std::nullopt;
  return PositiveSize(BigEndian(head, 16, 4), BigEndian(head, 20, 4));
}

bool IsStartOfFrame(unsigned char marker) {
  // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC), which share the range.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// JPEG: walks the marker segments up to the first start-of-frame, which holds height then width.
std::optional<Vec2> JpegSize(const std::string& file) {
  // Read as a stream rather than a fixed prefix, because segments of any number may stand before
  // the frame.
  std::ifstream in(file, std::ios::binary);
  char soi[2] = {};
  if (!in.read(soi, 2) || static_cast<unsigned char>(soi[0]) != 0xFF || static_cast<unsigned char>(soi[1]) != 0xD8)
    return std::nullopt;
  for (;;) {
    int c = in.get();
    // Each pass must start exactly on a marker. The end of the file is not 0xFF either, so a
    // truncated file also stops here.
    if (c != 0xFF) return std::nullopt;
    while (c == 0xFF) c = in.get();  // fill bytes
    if (c == EOF) return std::nullopt;
    const auto marker = static_cast<unsigned char>(c);
    if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data or end before any frame
    char lengthBytes[2] = {};
    if (!in.read(lengthBytes, 2)) return std::nullopt;
    const std::uint32_t length = BigEndian(std::string_view(lengthBytes, 2), 0, 2);
    // The length counts its own two bytes. A smaller value is malformed and would make the
    // unsigned length - 2 below wrap round.
    if (length < 2) return std::nullopt;
    if (IsStartOfFrame(marker)) {
      char frame[5] = {};
      // Seven is the two length bytes plus the five read here: one byte of sample precision, two
      // of height, two of width. Bytes 08 01 E0 02 80 give 640 by 480.
      if (length < 7 || !in.read(frame, 5)) return std::nullopt;
      const std::string_view f(frame, 5);
      return PositiveSize(BigEndian(f, 3, 2), BigEndian(f, 1, 2));
    }
    // Skips the rest of the segment: a length of 16 leaves 14 bytes to pass over. Should this land
    // beyond the end of the file, the next read finds no marker and the walk ends.
    if (!in.seekg(length - 2, std::ios::cur)) return std::nullopt;
  }
}

// Takes one number off the front of text, along with the separators before it, so repeated calls
// walk through a list such as "0 0 24 12". What follows the number stays in text for the caller.
std::optional<double> ParseNumber(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                           text.front() == '\r' || text.front() == ','))
    text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = base::FromChars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

// An SVG length in pixels ("120", "120px", "3in"); relative units give nothing.
std::optional<double> SvgLength(std::string_view text) {
  // Only the unit is left in text after this, possibly with blanks behind it.
  auto value = ParseNumber(text);
  if (!value) return std::nullopt;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // Factors assume 96 pixels to the inch: "3in" gives 288 and "72pt" gives 96. Units missing here,
  // such as "%" or "em", end in an empty result.
  static constexpr std::pair<std::string_view, double> kUnits[] = {
      {"", 1.0}, {"px", 1.0}, {"pt", 96.0 / 72.0}, {"pc", 16.0},
      {"in", 96.0}, {"cm", 96.0 / 2.54}, {"mm", 96.0 / 25.4}};
  for (auto [unit, factor] : kUnits)
    if (text == unit) return *value * factor;
  return std::nullopt;
}

// The attributes of the root element of an XML text, when that element is named svg.
std::optional<std::map<std::string, std::string, std::less<>>> SvgRootAttributes(std::string_view xml) {
  std::size_t at = 0;
  for (;;) {
    at = xml.find('<', at);
    if (at == std::string_view::npos || at + 1 >= xml.size()) return std::nullopt;
    const std::string_view rest = xml.substr(at);
    std::string_view close;
    if (rest.starts_with("<?")) {
      close = "?>";
    } else if (rest.starts_with("<!--")) {
      close = "-->";
    } else if (rest.starts_with("<!")) {
      // A DOCTYPE may carry an internal subset in brackets, which holds '>' of its own.
      const auto bracket = rest.find('[');
      // The bracket counts only when it comes before the first '>'; a later one belongs to the
      // document's content, not to the DOCTYPE.
      close = (bracket != std::string_view::npos && bracket < rest.find('>')) ? "]>" : ">";
    } else {
      break;
    }
    const auto end = xml.find(close, at + 2);
    if (end == std::string_view::npos) return std::nullopt;
    at = end + close.size();
  }
  std::size_t i = at + 1;
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  const std::size_t nameStart = i;
  while (i < xml.size() && !isSpace(xml[i]) && xml[i] != '>' && xml[i] != '/') ++i;
  const std::string_view name = xml.substr(nameStart, i - nameStart);
  // A namespace prefix is allowed, so "svg:svg" passes too.
  if (name != "svg" && !EndsWith(name, ":svg")) return std::nullopt;

  std::map<std::string, std::string, std::less<>> attributes;
  for (;;) {
    while (i < xml.size() && isSpace(xml[i])) ++i;
    // The text ended inside the tag, so nothing is returned, not even the attributes already read.
    // This also covers a root tag cut off by the kSvgHeadBytes limit.
    if (i >= xml.size()) return std::nullopt;
    if (xml[i] == '>' || xml[i] == '/') return attributes;
    const std::size_t keyStart = i;
    while (i < xml.size() && xml[i] != '=' && !isSpace(xml[i]) && xml[i] != '>') ++i;
    const std::string key(xml.substr(keyStart, i - keyStart));
    while (i < xml.size() && isSpace(xml[i])) ++i;
    if (i >= xml.size() || xml[i] != '=') return std::nullopt;
    ++i;
    while (i < xml.size() && isSpace(xml[i])) ++i;
    if (i >= xml.size() || (xml[i] != '"' && xml[i] != '\'')) return std::nullopt;
    const char quote = xml[i++];
    // The value runs to the same kind of quote that opened it, so it may hold the other kind or a
    // '>'. Entities are left undecoded, and a repeated attribute keeps its last value.
    const auto end = xml.find(quote, i);
    if (end == std::string_view::npos) return std::nullopt;
    attributes[key] = std::string(xml.substr(i, end - i));
    i = end + 1;
  }
}

// SVG: width and height of the root element, completed from the viewBox when one is missing or
// relative.
std::optional<Vec2> SvgSize(const std::string& file) {
  const std::string head = ReadPrefix(file, kSvgHeadBytes);
  auto attributes = SvgRootAttributes(head);
  if (!attributes) return std::nullopt;
  const auto attribute = [&](std::string_view key) -> std::optional<std::string_view> {
    auto it = attributes->find(key);
    return it == attributes->end() ? std::nullopt : std::optional<std::string_view>(it->second);
  };
  std::optional<double> width, height, boxWidth, boxHeight;
  if (auto w = attribute("width")) width = SvgLength(*w);
  if (auto h = attribute("height")) height = SvgLength(*h);
  if (auto box = attribute("viewBox")) {
    std::string_view text = *box;
    // The order of these calls matters, as each one consumes its number from text. The two
    // minimums are needed only to reach the size behind them and to show that the list is
    // complete.
    auto minX = ParseNumber(text), minY = ParseNumber(text);
    auto w = ParseNumber(text), h = ParseNumber(text);
    if (minX && minY && w && h && *w > 0 && *h > 0) {
      boxWidth = w;
      boxHeight = h;
    }
  }
  if (width && height) return PositiveSize(*width, *height);
  // The box sides are set together, so testing one is enough.
  if (!boxWidth) return std::nullopt;
  // The missing side follows the proportions of the viewBox. With "0 0 24 12", a width of 100
  // gives a height of 100 * 12 / 24 = 50, and a height of 100 gives a width of 200.
  if (width) return PositiveSize(*width, *width * *boxHeight / *boxWidth);
  if (height) return PositiveSize(*height * *boxWidth / *boxHeight, *height);
  return PositiveSize(*boxWidth, *boxHeight);
}

}  // namespace

// Extensions are matched case-sensitively. Any other name, ".PNG" included, is tried as a JPEG,
// whose opening bytes then decide.
std::optional<Vec2> ImageSize(const std::string& file) {
  if (EndsWith(file, ".png")) return PngSize(file);
  if (EndsWith(file, ".svg")) return SvgSize(file);
  return JpegSize(file);
}

}  // namespace engine
