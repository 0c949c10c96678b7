#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// The persistent key-value preference store: integer, float and text values by key. Reads come
// from memory; changes are written to one file by Flush, which the frame calls at its end, so a
// crash loses nothing a finished frame changed. Writing is atomic (temporary file, flush, rename).
// A missing file is an empty store. A file that cannot be read is moved aside (".corrupt-N") and
// the store starts empty, with a log line; the only copy is never overwritten silently.
//
// The file is one JSON object with an entry per key, tagged with its type:
//   { "HighScore": {"t": "i", "v": 12}, "Volume": {"t": "f", "v": 0.1}, "Name": {"t": "s", "v": "Ana"} }
// Floats are written with enough digits to read back bit for bit; a float that is not finite is
// written as the text "nan", "inf" or "-inf". Text is UTF-8; invalid bytes are saved as U+FFFD.
// Any entry of another shape makes the whole file unreadable, since only this class writes it.
// It is not a database: the whole file is rewritten on every flush, which suits a few dozen keys.
class PrefStore {
 public:
  using Value = std::variant<int, float, std::string>;

  // file: the store's file; empty keeps the store in memory only.
  explicit PrefStore(std::string file);

  // A missing key gives the fallback; so does a key holding another type (with a debug line).
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.f) const;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  bool HasKey(std::string_view key) const;

  // A set replaces whatever the key held, of any type.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  bool Dirty() const { return dirty_; }
  // Writes pending changes; returns false (and logs) when the file could not be written, in which
  // case the changes stay pending for the next attempt. Does nothing when nothing changed.
  bool Flush();

  const std::string& File() const { return file_; }
  const std::map<std::string, Value, std::less<>>& Values() const { return values_; }

 private:
  void LoadFile();
  void Set(std::string_view key, Value value);
  // Renames an unreadable file to the next free ".corrupt-N" with a warning saying why; false when
  // the rename failed.
  bool MoveAside(std::string_view why);

  std::string file_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  // An unreadable file that could not be moved aside yet; Flush retries before writing over it.
  bool unreadablePending_ = false;
};

}  // namespace engine
