/*
 * Keeps typed preferences in a map and mirrors them to one JSON file. Construction loads that
 * file, after which reads and changes touch only the map; a change that really alters something
 * raises dirty_. Flush turns the map into text, writes it to a temporary file, syncs it and
 * renames it over the real one, lowering dirty_ only at the very end. A file that fails to load
 * sets unreadablePending_, and nothing is written over it until MoveAside has cleared that flag.
 */
#include "engine/store/PrefStore.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/Quoted.hpp"
#include "base/Result.hpp"
#include "engine/core/Log.hpp"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// These tags are part of the saved format: with one renamed, Decode rejects every older file that
// uses it, and the whole store starts empty.
constexpr std::string_view kIntTag = "i";
constexpr std::string_view kFloatTag = "f";
constexpr std::string_view kStringTag = "s";
// Appended to the store's own path, so the temporary file lies in the same folder and the rename
// stays within one file system, where it is atomic.
constexpr const char* kTempSuffix = ".tmp";
constexpr const char* kCorruptSuffix = ".corrupt-";

// The cases follow the order of the alternatives in PrefStore::Value, so reordering that variant
// means reordering these too.
const char* TypeName(const PrefStore::Value& value) {
  switch (value.index()) {
    case 0: return "an int";
    case 1: return "a float";
    default: return "a text";
  }
}

using base::Quoted;

// Reads errno as it stands, so call it before another system call can overwrite the failure being
// reported.
std::string ErrnoText() { return std::strerror(errno); }

// JSON has no number for NaN or infinity, so these go out as text that DecodeFloat turns back. A
// finite 0.1f is written as 0.10000000149011612, which narrows to the same float.
Json EncodeFloat(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // The double holds the float exactly and the serializer writes doubles so they read back exactly.
  return static_cast<double>(value);
}

// Accepts any JSON number, whole ones included, so 1 reads as 1.0f. Of texts only the three that
// EncodeFloat writes are taken.
std::optional<float> DecodeFloat(const Json& v) {
  if (v.is_number()) return static_cast<float>(v.get<double>());
  if (!v.is_string()) return std::nullopt;
  const auto& text = v.get_ref<const std::string&>();
  if (text == "nan") return std::numeric_limits<float>::quiet_NaN();
  if (text == "inf") return std::numeric_limits<float>::infinity();
  if (text == "-inf") return -std::numeric_limits<float>::infinity();
  return std::nullopt;
}

// The parser stores non-negative whole numbers as unsigned and negative ones as signed, so 12
// takes the second branch and -5 the first. Both check the range before narrowing: 2147483648
// gives no value instead of wrapping. A number with a fraction part, even 1.0, is refused.
std::optional<int> DecodeInt(const Json& v) {
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    const auto n = v.get<std::int64_t>();
    if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) return static_cast<int>(n);
  } else if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(n);
  }
  return std::nullopt;
}

using Values = std::map<std::string, PrefStore::Value, std::less<>>;

// Parses the whole file; on failure, says why.
base::Result<Values, std::string> Decode(const std::string& text) {
  // The false turns parse exceptions off; bad text comes back as a discarded value instead.
  Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) return base::Fail(std::string("not valid JSON"));
  if (!root.is_object()) return base::Fail(std::string("not a JSON object"));
  Values values;
  for (auto& item : root.items()) {
    // A named copy rather than a structured binding: a lambda may not capture one in C++20 (clang).
    const std::string key = item.key();
    Json& entry = item.value();
    auto malformed = [&key] { return base::Fail("entry " + Quoted(key) + " is not {\"t\": type, \"v\": value}"); };
    // The order matters: the shape and both names are checked before entry["t"] is indexed,
    // because operator[] on a missing name would insert it.
    if (!entry.is_object() || entry.size() != 2 || !entry.contains("t") || !entry.contains("v") ||
        !entry["t"].is_string())
      return malformed();
    const auto& tag = entry["t"].get_ref<const std::string&>();
    const Json& v = entry["v"];
    if (tag == kIntTag) {
      auto n = DecodeInt(v);
      if (!n) return malformed();
      values.emplace(key, *n);
    } else if (tag == kFloatTag) {
      auto f = DecodeFloat(v);
      if (!f) return malformed();
      values.emplace(key, *f);
    } else if (tag == kStringTag && v.is_string()) {
      values.emplace(key, v.get<std::string>());
    } else {
      return malformed();
    }
  }
  return values;
}

std::string Encode(const std::map<std::string, PrefStore::Value, std::less<>>& values) {
  // Starting from an explicit object makes an empty store save as {}. A default Json would be
  // written as null, which Decode refuses.
  Json root = Json::object();
  for (const auto& [key, value] : values) {
    Json entry = Json::object();
    if (const int* i = std::get_if<int>(&value)) {
      entry["t"] = kIntTag;
      entry["v"] = *i;
    } else if (const float* f = std::get_if<float>(&value)) {
      entry["t"] = kFloatTag;
      entry["v"] = EncodeFloat(*f);
    } else {
      entry["t"] = kStringTag;
      entry["v"] = std::get<std::string>(value);
    }
    root[key] = std::move(entry);
  }
  // Replacing invalid UTF-8 keeps one bad text from making the whole store unsavable.
  return root.dump(1, '\t', false, Json::error_handler_t::replace) + "\n";
}

// A single write may take fewer bytes than asked: of 100 bytes it may take 60, and the loop then
// offers the other 40. On failure errno is left for the caller's message.
bool WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      // A signal interrupted the call before anything was written, so the same bytes are tried
      // again.
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Writes data to path durably: when this succeeds the bytes are on the disk, not in a cache.
base::Status<std::string> WriteDurably(const std::string& path, const std::string& data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return base::Fail("cannot create " + Quoted(path) + ": " + ErrnoText());
  std::string why;
  if (!WriteAll(fd, data))
    why = "cannot write " + Quoted(path) + ": " + ErrnoText();
  else if (::fsync(fd) != 0)
    why = "cannot sync " + Quoted(path) + ": " + ErrnoText();
  // The descriptor is closed on every path, but a close error is reported only when nothing failed
  // earlier, so the first cause is the one that gets logged.
  if (::close(fd) != 0 && why.empty()) why = "cannot close " + Quoted(path) + ": " + ErrnoText();
  if (!why.empty()) return base::Fail(std::move(why));
  return {};
}

// Makes a finished rename survive a power cut; best effort, as not every file system allows it.
void SyncFolderOf(const std::string& file) {
  // A bare file name has an empty parent path, which stands for the current folder.
  fs::path folder = fs::path(file).parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

PrefStore::PrefStore(std::string file) : file_(std::move(file)) {
  if (!file_.empty()) LoadFile();
}

// Ends in one of three states: no file and an empty map, a decoded map, or an empty map with the
// reason in why. The file system calls take an error code, so they report trouble without
// throwing.
void PrefStore::LoadFile() {
  std::error_code ec;
  // A temporary file is only ever a write that did not reach its rename: the real file still
  // holds the last finished flush, so the leftover carries nothing worth keeping.
  const std::string temp = file_ + kTempSuffix;
  if (fs::exists(temp, ec)) {
    fs::remove(temp, ec);
    Log::Debug("preferences: removed " + Quoted(temp) + " left by an unfinished write");
  }
  if (!fs::exists(file_, ec)) return;

  std::string why;
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    why = "cannot open it";
  } else {
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
      why = "read error";
    } else if (auto values = Decode(text)) {
      values_ = std::move(*values);
      return;
    } else {
      why = std::move(values.error());
    }
  }
  in.close();
  // Set before the attempt because MoveAside clears it on success. If the move fails it stays set,
  // and Flush tries again.
  unreadablePending_ = true;
  // On success MoveAside logs the warning naming both files.
  if (!MoveAside(why)) {
    Log::Warning("preferences file " + Quoted(file_) + " is unreadable (" + why +
                 ") and could not be moved aside; starting empty and keeping it until it can be");
  }
}

bool PrefStore::MoveAside(std::string_view why) {
  std::error_code ec;
  // With the file gone there is nothing left to preserve, so the way is free for the next write.
  if (!fs::exists(file_, ec)) {
    unreadablePending_ = false;
    return true;
  }
  // Earlier corrupt copies are evidence of earlier faults: each one keeps its number.
  for (int n = 1; n < 1000000; ++n) {
    // Looks for the first free number: with .corrupt-1 and .corrupt-2 present, the file becomes
    // .corrupt-3. The look-up is needed because rename would replace an existing file.
    const std::string aside = file_ + kCorruptSuffix + std::to_string(n);
    const bool taken = fs::exists(aside, ec);
    // A name that merely doesn't exist leaves ec clear. A real error means the name can't be known
    // to be free, so the move is given up.
    if (ec) {
      Log::Debug("preferences: cannot look for " + Quoted(aside) + ": " + ec.message());
      return false;
    }
    if (taken) continue;
    fs::rename(file_, aside, ec);
    if (ec) {
      Log::Debug("preferences: cannot move " + Quoted(file_) + " to " + Quoted(aside) + ": " + ec.message());
      return false;
    }
    unreadablePending_ = false;
    Log::Warning("preferences file " + Quoted(file_) + " is unreadable (" + std::string(why) + "); moved it to " +
                 Quoted(aside) + " and starting empty");
    return true;
  }
  return false;
}

// The three getters work alike: get_if matches the stored type exactly, with no conversion, so a
// float 3 read as an int gives the fallback.
int PrefStore::GetInt(std::string_view key, int fallback) const {
  // The map's std::less<> lets find compare a string_view directly, without building a std::string
  // for each look-up.
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const int* v = std::get_if<int>(&it->second)) return *v;
  Log::Debug("preference " + Quoted(key) + " holds " + TypeName(it->second) + ", not an int; using the fallback");
  return fallback;
}

float PrefStore::GetFloat(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const float* v = std::get_if<float>(&it->second)) return *v;
  Log::Debug("preference " + Quoted(key) + " holds " + TypeName(it->second) + ", not a float; using the fallback");
  return fallback;
}

std::string PrefStore::GetString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  Log::Debug("preference " + Quoted(key) + " holds " + TypeName(it->second) + ", not a text; using the fallback");
  return std::string(fallback);
}

bool PrefStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefStore::SetInt(std::string_view key, int value) { Set(key, value); }
void PrefStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void PrefStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

// Variants of different types compare unequal, so replacing int 1 with float 1 counts as a change.
// Setting an equal value returns early and spares a rewrite of the file; NaN is never equal to
// itself, so it marks the store dirty each time.
void PrefStore::Set(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else if (it->second != value) {
    it->second = std::move(value);
  } else {
    return;
  }
  dirty_ = true;
}

// Deleting a missing key leaves dirty_ alone, so it causes no write.
void PrefStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void PrefStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

bool PrefStore::Flush() {
  if (!dirty_) return true;
  // With no file to write, the changes count as saved, so Dirty() reads false again.
  if (file_.empty()) {
    dirty_ = false;
    return true;
  }
  // The reason found while loading isn't kept, hence the general wording for a late retry.
  if (unreadablePending_ && !MoveAside("found at start-up")) {
    Log::Warning("preferences not saved: " + Quoted(file_) + " is unreadable and still in the way");
    return false;
  }
  const std::string temp = file_ + kTempSuffix;
  // The real file is untouched up to the rename, so a failure here costs only the temporary file.
  if (auto written = WriteDurably(temp, Encode(values_)); !written) {
    std::error_code ec;
    fs::remove(temp, ec);
    Log::Warning("preferences not saved: " + written.error());
    return false;
  }
  std::error_code ec;
  fs::rename(temp, file_, ec);
  if (ec) {
    Log::Warning("preferences not saved: cannot rename " + Quoted(temp) + " over " + Quoted(file_) + ": " +
               ec.message());
    // This reuses ec, so the warning with its message has to be built first.
    fs::remove(temp, ec);
    return false;
  }
  SyncFolderOf(file_);
  // Reached only after the rename; the failing returns above leave dirty_ set, so the next Flush
  // tries again.
  dirty_ = false;
  return true;
}

}  // namespace engine
