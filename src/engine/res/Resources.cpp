/*
 * Finds assets by path, loads each on first request and keeps it, so later requests are answered
 * from a map. The three Load methods take the same route: the map of loaded assets, the set of
 * known misses, the path check, the search by extension, and then the reading of the file. A
 * failure ends in the set of misses and is not tried again. Returned pointers are owned here and
 * stay valid while this object lives, because the maps hold unique_ptrs and replaced sprites are
 * set aside.
 */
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
#include "engine/res/ImageHeader.hpp"
#include "engine/res/SceneLoader.hpp"
#include "engine/res/WavHeader.hpp"
#include "engine/scene/GameObject.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr float kDefaultPixelsPerUnit = 100.f;
constexpr std::string_view kMetaSuffix = ".meta.json";
// The order is a priority: FindFile takes the first match, so "a.png" hides "a.svg" under the path
// "a".
constexpr std::array<std::string_view, 4> kSpriteExtensions = {".png", ".svg", ".jpg", ".jpeg"};
constexpr std::array<std::string_view, 2> kClipExtensions = {".wav", ".ogg"};
constexpr std::array<std::string_view, 1> kTemplateExtensions = {".json"};
// List uses this union of the three tables above, so an extension added to one of them must be
// added here too for its files to be listed.
constexpr std::array<std::string_view, 7> kListedExtensions = {".png", ".svg", ".jpg", ".jpeg",
                                                               ".wav", ".ogg", ".json"};

using base::Quoted;

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A missing sidecar is normal and gives the default without a log line; only one that exists but
// has no usable value is logged.
float ReadPixelsPerUnit(const std::string& metaFile) {
  std::error_code ec;
  if (!fs::is_regular_file(metaFile, ec)) return kDefaultPixelsPerUnit;
  std::ifstream in(metaFile, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // With exceptions turned off, malformed text gives a discarded value. That is not an object, so
  // it takes the same path as a wrong setting.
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
  // Each turn consumes either one digit run from both names or one character from both. For "a2"
  // and "a10" the first turn passes "a", and the second compares the runs "2" and "10".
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
      // With leading zeros gone, the longer run is the larger number, and runs of equal length
      // compare as text. No conversion to an integer takes place, so long runs cannot overflow.
      if (runA.size() != runB.size()) return runA.size() < runB.size();
      if (runA != runB) return runA < runB;
      // Only the first difference in zeros is kept, and it counts only if the rest is equal. "7"
      // against "007" sets -1, so "7" comes first. Thus two different names never compare as
      // equal.
      if (!tie && lengthA != lengthB) tie = lengthA < lengthB ? -1 : 1;
    } else {
      // The cast gives bytes above 127, as in UTF-8 names, the same order whether char is signed
      // or not.
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      ++i;
      ++j;
    }
  }
  // At least one name is used up here; the one with nothing left comes first, as "img" before
  // "img2".
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return tie < 0;
}

}  // namespace

// Only the addresses of the registry and the bindings are kept, so both must outlive this object;
// LoadTemplate uses them at any later time.
Resources::Resources(std::string assetsDir, const ComponentRegistry& registry, const BindingTable& bindings)
    : assetsDir_(std::move(assetsDir)), registry_(&registry), bindings_(&bindings) {}

// Defined here because deleting the templates needs the full GameObject type, which the header
// only declares.
Resources::~Resources() = default;

bool Resources::IsUsablePath(std::string_view path, std::string_view kind) const {
  // Resource paths name files below the assets folder and nothing outside it.
  const fs::path p{std::string(path)};
  // An absolute path must be refused because joining it with operator/ would discard the assets
  // folder.
  bool ok = !path.empty() && !p.is_absolute();
  // Whole path parts are compared, so "a/../b" is refused while a name such as "a..b" passes.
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
    // The extension is appended, not replaced, so a dot in the name survives: "v1.2" is looked for
    // as "v1.2.png".
    candidate += std::string(extension);
    // The error_code form makes a failed file query count as no match, where the other form would
    // throw.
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
  // The sidecar is named after the resource path, not the file found, so "a.png" and "a.svg" would
  // both use "a.meta.json".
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
  // The search has already settled on one file, so this looks at its ending and not at the path
  // the game gave.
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
  // The later code takes the front element without a check, so a result that is not exactly one
  // non-null root is turned into a remembered miss here.
  if (!result || result->size() != 1 || !result->front()) {
    Log::Error("template " + Quoted(path) + " not loaded: " + (result ? std::string("not one root object") : result.error()));
    missingTemplates_.emplace(path);
    return nullptr;
  }
  return templates_.emplace(std::string(path), std::move(result->front())).first->second.get();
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
  // The set merges files that differ only in extension: "1.png" and "1.wav" give a single "1".
  std::set<std::string> stems;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // An error partway ends the listing but keeps the names gathered so far.
    if (ec) break;
    if (!it->is_regular_file(ec)) continue;
    const std::string file = it->path().filename().string();
    // Sidecars must be skipped before the extension test, since "a.meta.json" also ends in ".json"
    // and would be listed as "a.meta".
    if (file.starts_with('.') || EndsWith(file, kMetaSuffix)) continue;
    for (auto extension : kListedExtensions) {
      if (file.size() > extension.size() && EndsWith(file, extension)) {
        stems.insert(file.substr(0, file.size() - extension.size()));
        break;
      }
    }
  }
  names.assign(stems.begin(), stems.end());
  // The set is in plain character order, with "10" before "2", so the names are sorted again by
  // number.
  std::sort(names.begin(), names.end(), NaturalLess);
  if (!folder.empty())
    for (auto& name : names) name = std::string(folder) + "/" + name;
  return names;
}

const Sprite* Resources::AddSprite(Sprite sprite) {
  // The counter goes up first, so the first sprite without a path becomes "Runtime/1".
  if (sprite.path.empty()) sprite.path = "Runtime/" + std::to_string(++runtimeSpriteCount_);
  missingSprites_.erase(sprite.path);
  auto& slot = sprites_[sprite.path];
  // Moving the unique_ptr leaves the old sprite at its address, which keeps earlier pointers good.
  // The slot is empty for a new path, and then there is nothing to set aside.
  if (slot) replacedSprites_.push_back(std::move(slot));
  // The map already holds its own copy of the path as key, so the sprite can be moved from here.
  slot = std::make_unique<Sprite>(std::move(sprite));
  return slot.get();
}

}  // namespace engine
