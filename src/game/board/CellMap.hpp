#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/Object.hpp"

namespace game {

class Cell;

// A map from cell key ("[x,y]") to cell that enumerates in insertion order: the grid's cells, and
// the match driver's allCells, emptyCells and filledCells. The scans of the line search and of the
// computer depend on that order, so removing an entry keeps the order of the others. It references
// cells and never owns them; an entry whose cell has been destroyed reads as null.
class CellMap {
 public:
  using Entry = std::pair<std::string, engine::Ref<Cell>>;

  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  bool Contains(std::string_view key) const { return IndexOf(key) != kNone; }
  // The cell under key, or null.
  Cell* Find(std::string_view key) const;
  // The k-th entry in enumeration order (k from 0), or null when there are not that many.
  Cell* At(std::size_t k) const;

  // Appends a new key; false (and no change) when the key is already there.
  bool Add(std::string key, Cell* cell);
  // Appends a new key, or points an existing key at cell where it stands.
  void Set(std::string key, Cell* cell);
  bool Remove(std::string_view key);
  void Clear() { entries_.clear(); }

  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t IndexOf(std::string_view key) const;

  // Boards hold at most a few hundred cells, so a linear look-up is cheaper than a second index.
  std::vector<Entry> entries_;
};

}  // namespace game
