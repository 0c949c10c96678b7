/*
 * Keeps references to cells in a vector in insertion order and answers each look-up by comparing
 * keys from the front. Adding, setting and removing go through the same scan, which is what keeps
 * the keys unique.
 */
#include "game/board/CellMap.hpp"

#include "game/board/Cell.hpp"

namespace game {

std::size_t CellMap::IndexOf(std::string_view key) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].first == key) return i;
  return kNone;
}

Cell* CellMap::Find(std::string_view key) const {
  const std::size_t i = IndexOf(key);
  return i == kNone ? nullptr : entries_[i].second.Get();
}

Cell* CellMap::At(std::size_t k) const { return k < entries_.size() ? entries_[k].second.Get() : nullptr; }

bool CellMap::Add(std::string key, Cell* cell) {
  if (Contains(key)) return false;
  entries_.emplace_back(std::move(key), cell);
  return true;
}

void CellMap::Set(std::string key, Cell* cell) {
  const std::size_t i = IndexOf(key);
  if (i == kNone) {
    entries_.emplace_back(std::move(key), cell);
  } else {
    entries_[i].second = cell;
  }
}

bool CellMap::Remove(std::string_view key) {
  const std::size_t i = IndexOf(key);
  if (i == kNone) return false;
  // Later entries move down by one, so their At positions change and iterators from here on are no
  // longer valid.
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

}  // namespace game
