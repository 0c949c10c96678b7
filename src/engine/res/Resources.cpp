#include "engine/res/Resources.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "base/Ascii.hpp"
#include "base/Quoted.hpp"
#include "engine/core/Log.hpp"
#include "engine/res/SceneLoader.hpp"
#include "engine/scene/GameObject.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr float kDefaultPixelsPerUnit = 100.f;
constexpr std::string_view kMetaSuffix = ".meta.json";
// Enough of an SVG file to reach its root element past any prolog and comments.
constexpr std::size_t kSvgHeadBytes = 64 * 1024;
constexpr std::array<std::string_view, 4> kSpriteExtensions = {".png", ".svg", ".jpg", ".jpeg"};
constexpr std::array<std::string_view, 2> kClipExtensions = {".wav", ".ogg"};
constexpr std::array<std::string_view, 1> kTemplateExtensions = {".json"};
constexpr std::array<std::string_view, 7> kListedExtensions = {".png", ".svg", ".jpg", ".jpeg",
                                                               ".wav", ".ogg", ".json"};

using base::Quoted;

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string ReadPrefix(const std::string& file, std::size_t count) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

std::uint32_t BigEndian(std::string_view b, std::size_t at, std::size_t size) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < size; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

std::uint32_t LittleEndian(std::string_view b, std::size_t at, std::size_t size) {
  std::uint32_t v = 0;
  for (std::size_t i = size; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

std::optional<Vec2> PositiveSize(double width, double height) {
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
  return Vec2{static_cast<float>(width), static_cast<float>(height)};
}

// PNG: the signature, then the IHDR chunk, whose first fields are the width and height.
std::optional<Vec2> PngSize(const std::string& file) {
  static constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
  const std::string head = ReadPrefix(file, 24);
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
  std::ifstream in(file, std::ios::binary);
  char soi[2] = {};
  if (!in.read(soi, 2) || static_cast<unsigned char>(soi[0]) != 0xFF || static_cast<unsigned char>(soi[1]) != 0xD8)
    return std::nullopt;
  for (;;) {
    int c = in.get();
    if (c != 0xFF) return std::nullopt;
    while (c == 0xFF) c = in.get();  // fill bytes
    if (c == EOF) return std::nullopt;
    const auto marker = static_cast<unsigned char>(c);
    if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data or end before any frame
    char lengthBytes[2] = {};
    if (!in.read(lengthBytes, 2)) return std::nullopt;
    const std::uint32_t length = BigEndian(std::string_view(lengthBytes, 2), 0, 2);
    if (length < 2) return std::nullopt;
    if (IsStartOfFrame(marker)) {
      char frame[5] = {};
      if (length < 7 || !in.read(frame, 5)) return std::nullopt;
      const std::string_view f(frame, 5);
      return PositiveSize(BigEndian(f, 3, 2), BigEndian(f, 1, 2));
    }
    if (!in.seekg(length - 2, std::ios::cur)) return std::nullopt;
  }
}

std::optional<double> ParseNumber(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                           text.front() == '\r' || text.front() == ','))
    text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

// An SVG length in pixels ("120", "120px", "3in"); relative units give nothing.
std::optional<double> SvgLength(std::string_view text) {
  auto value = ParseNumber(text);
  if (!value) return std::nullopt;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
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
  if (name != "svg" && !EndsWith(name, ":svg")) return std::nullopt;

  std::map<std::string, std::string, std::less<>> attributes;
  for (;;) {
    while (i < xml.size() && isSpace(xml[i])) ++i;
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
    auto minX = ParseNumber(text), minY = ParseNumber(text);
    auto w = ParseNumber(text), h = ParseNumber(text);
    if (minX && minY && w && h && *w > 0 && *h > 0) {
      boxWidth = w;
      boxHeight = h;
    }
  }
  if (width && height) return PositiveSize(*width, *height);
  if (!boxWidth) return std::nullopt;
  if (width) return PositiveSize(*width, *width * *boxHeight / *boxWidth);
  if (height) return PositiveSize(*height * *boxWidth / *boxHeight, *height);
  return PositiveSize(*boxWidth, *boxHeight);
}

std::optional<Vec2> ImageSize(const std::string& file) {
  if (EndsWith(file, ".png")) return PngSize(file);
  if (EndsWith(file, ".svg")) return SvgSize(file);
  return JpegSize(file);
}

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

float ReadPixelsPerUnit(const std::string& metaFile) {
  std::error_code ec;
  if (!fs::is_regular_file(metaFile, ec)) return kDefaultPixelsPerUnit;
  std::ifstream in(metaFile, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto meta = nlohmann::ordered_json::parse(text, nullptr, false);
  if (meta.is_object() && meta.contains("pixelsPerUnit") && meta["pixelsPerUnit"].is_number()) {
    const double ppu = meta["pixelsPerUnit"].get<double>();
    if (ppu > 0 && std::isfinite(ppu) && ppu <= 1e6) return static_cast<float>(ppu);
  }
  Log::Debug("sprite settings " + Quoted(metaFile) + " ignored: expected {\"pixelsPerUnit\": a positive number}");
  return kDefaultPixelsPerUnit;
}

using base::IsDigit;

// Compares names the way people count: digit runs by value, the rest character by character.
// Runs of equal value ("7" and "007") are ordered by length only when nothing else differs.
bool NaturalLess(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  int tie = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      const std::size_t startA = i, startB = j;
      while (i < a.size() && IsDigit(a[i])) ++i;
      while (j < b.size() && IsDigit(b[j])) ++j;
      std::string_view runA = a.substr(startA, i - startA), runB = b.substr(startB, j - startB);
      const std::size_t lengthA = runA.size(), lengthB = runB.size();
      while (runA.size() > 1 && runA.front() == '0') runA.remove_prefix(1);
      while (runB.size() > 1 && runB.front() == '0') runB.remove_prefix(1);
      if (runA.size() != runB.size()) return runA.size() < runB.size();
      if (runA != runB) return runA < runB;
      if (!tie && lengthA != lengthB) tie = lengthA < lengthB ? -1 : 1;
    } else {
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      ++i;
      ++j;
    }
  }
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return tie < 0;
}

}  // namespace

Resources::Resources(std::string assetsDir, const ComponentRegistry& registry, const BindingTable& bindings)
    : assetsDir_(std::move(assetsDir)), registry_(&registry), bindings_(&bindings) {}

Resources::~Resources() = default;

bool Resources::IsUsablePath(std::string_view path, std::string_view kind) const {
  // Resource paths name files below the assets folder and nothing outside it.
  const fs::path p{std::string(path)};
  bool ok = !path.empty() && !p.is_absolute();
  for (const auto& part : p)
    if (part == "..") ok = false;
  if (!ok) Log::Debug(std::string(kind) + " " + Quoted(path) + " not loaded: not a path below the assets folder");
  return ok;
}

std::string Resources::FindFile(std::string_view path, std::span<const std::string_view> extensions) const {
  std::error_code ec;
  const fs::path base = fs::path(assetsDir_) / std::string(path);
  for (auto extension : extensions) {
    fs::path candidate = base;
    candidate += std::string(extension);
    if (fs::is_regular_file(candidate, ec)) return candidate.string();
  }
  return {};
}

const Sprite* Resources::LoadSprite(std::string_view path) {
  if (auto it = sprites_.find(path); it != sprites_.end()) return it->second.get();
  if (missingSprites_.contains(path)) return nullptr;
  const std::string file = IsUsablePath(path, "sprite") ? FindFile(path, kSpriteExtensions) : std::string();
  if (file.empty()) {
    Log::Debug("sprite " + Quoted(path) + " not found (no .png, .svg, .jpg or .jpeg of that name)");
    missingSprites_.emplace(path);
    return nullptr;
  }
  auto sprite = std::make_unique<Sprite>();
  sprite->path = std::string(path);
  sprite->file = file;
  if (auto size = ImageSize(file)) {
    sprite->pixelSize = *size;
  } else {
    // The renderer may still draw it; only its natural size is unknown.
    Log::Debug("sprite " + Quoted(path) + ": size unreadable from the header of " + Quoted(file));
  }
  fs::path meta = fs::path(assetsDir_) / std::string(path);
  meta += std::string(kMetaSuffix);
  sprite->pixelsPerUnit = ReadPixelsPerUnit(meta.string());
  return sprites_.emplace(std::string(path), std::move(sprite)).first->second.get();
}

const AudioClip* Resources::LoadClip(std::string_view path) {
  if (auto it = clips_.find(path); it != clips_.end()) return it->second.get();
  if (missingClips_.contains(path)) return nullptr;
  const std::string file = IsUsablePath(path, "clip") ? FindFile(path, kClipExtensions) : std::string();
  if (file.empty()) {
    Log::Debug("clip " + Quoted(path) + " not found (no .wav or .ogg of that name)");
    missingClips_.emplace(path);
    return nullptr;
  }
  auto clip = std::make_unique<AudioClip>();
  clip->path = std::string(path);
  clip->file = file;
  if (EndsWith(file, ".wav")) clip->length = WavLength(file);
  return clips_.emplace(std::string(path), std::move(clip)).first->second.get();
}

const GameObject* Resources::LoadTemplate(std::string_view path) {
  if (auto it = templates_.find(path); it != templates_.end()) return it->second.get();
  if (missingTemplates_.contains(path)) return nullptr;
  const std::string file = IsUsablePath(path, "template") ? FindFile(path, kTemplateExtensions) : std::string();
  if (file.empty()) {
    Log::Debug("template " + Quoted(path) + " not found (no .json of that name)");
    missingTemplates_.emplace(path);
    return nullptr;
  }
  LoadResult result = LoadTemplateFile(file, *registry_, *bindings_);
  if (!result.Ok() || result.roots.size() != 1 || !result.roots.front()) {
    Log::Error("template " + Quoted(path) + " not loaded: " + result.error);
    missingTemplates_.emplace(path);
    return nullptr;
  }
  return templates_.emplace(std::string(path), std::move(result.roots.front())).first->second.get();
}

std::vector<std::string> Resources::List(std::string_view folder) const {
  while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
  std::vector<std::string> names;
  if (!folder.empty() && !IsUsablePath(folder, "folder")) return names;
  std::error_code ec;
  fs::directory_iterator it(fs::path(assetsDir_) / std::string(folder), ec);
  if (ec) {
    Log::Debug("asset folder " + Quoted(folder) + " not listed: " + ec.message());
    return names;
  }
  std::set<std::string> stems;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file(ec)) continue;
    const std::string file = it->path().filename().string();
    if (file.starts_with('.') || EndsWith(file, kMetaSuffix)) continue;
    for (auto extension : kListedExtensions) {
      if (file.size() > extension.size() && EndsWith(file, extension)) {
        stems.insert(file.substr(0, file.size() - extension.size()));
        break;
      }
    }
  }
  names.assign(stems.begin(), stems.end());
  std::sort(names.begin(), names.end(), NaturalLess);
  if (!folder.empty())
    for (auto& name : names) name = std::string(folder) + "/" + name;
  return names;
}

const Sprite* Resources::AddSprite(Sprite sprite) {
  if (sprite.path.empty()) sprite.path = "Runtime/" + std::to_string(++runtimeSpriteCount_);
  missingSprites_.erase(sprite.path);
  auto& slot = sprites_[sprite.path];
  if (slot) replacedSprites_.push_back(std::move(slot));
  slot = std::make_unique<Sprite>(std::move(sprite));
  return slot.get();
}

}  // namespace engine
