#pragma once

#include <ostream>

#include "rules/CellIndex.hpp"
#include "rules/CellKey.hpp"
#include "rules/ComputerMove.hpp"
#include "rules/Letter.hpp"
#include "rules/Line.hpp"

// Readable failure messages: cells as their keys, letters as letters.
namespace rules {

inline const char* LetterName(Letter letter) {
  switch (letter) {
    case Letter::S:
      return "S";
    case Letter::O:
      return "O";
    case Letter::None:
      break;
  }
  return "-";
}

inline void PrintTo(CellIndex index, std::ostream* os) { *os << CellKey(index); }
inline void PrintTo(Letter letter, std::ostream* os) { *os << LetterName(letter); }
inline void PrintTo(const Line& line, std::ostream* os) {
  *os << "line at " << CellKey(line.centre) << " along (" << line.dir.x << "," << line.dir.y << ")";
}
inline void PrintTo(const ComputerMove& move, std::ostream* os) {
  *os << LetterName(move.letter) << " at " << CellKey(move.cell);
}

}  // namespace rules
