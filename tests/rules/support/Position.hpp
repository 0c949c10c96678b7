#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "rules/Board.hpp"
#include "rules/CellIndex.hpp"
#include "rules/Letter.hpp"

namespace rulestest {

// One letter written on a board; a position is a list of them in the order they were written.
struct Put {
  rules::CellIndex at;
  rules::Letter letter;
};

inline constexpr rules::Letter S = rules::Letter::S;
inline constexpr rules::Letter O = rules::Letter::O;

// Writes the letters in order, all for the first seat: the rules never look at who wrote a letter.
inline void Write(rules::Board& board, const std::vector<Put>& puts) {
  for (const Put& put : puts) {
    ASSERT_EQ(board.Place(put.at, put.letter, rules::Seat::PlayerOne), rules::PlaceResult::Placed)
        << "cannot set up the position at [" << put.at.x << "," << put.at.y << "]";
  }
}

inline rules::Board Position(const std::vector<Put>& puts) {
  rules::Board board;
  Write(board, puts);
  return board;
}

template <class List>
std::vector<typename List::value_type> ToVector(const List& list) {
  return {list.begin(), list.end()};
}

}  // namespace rulestest
