/*
 * Checks that cell positions and their text keys convert both ways without loss, and that the
 * parser takes only the exact text the writer produces. A cell therefore has a single valid key,
 * and keys can be compared as plain text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "rules/CellKey.hpp"
#include "support/Printers.hpp"

namespace {

using rules::CellIndex;
using rules::CellKey;
using rules::ParseCellKey;

TEST(RulesCellKey, WritesPlainDecimalAndReadsItBack) {
  struct Case {
    CellIndex index;
    const char* key;
  };
  const Case cases[] = {
      {{3, 0}, "[3,0]"},
      {{0, 3}, "[0,3]"},
      {{-1, 2}, "[-1,2]"},
      {{14, 14}, "[14,14]"},
      {{INT_MAX, INT_MIN}, "[2147483647,-2147483648]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CellKey(c.index), c.key);
    EXPECT_EQ(ParseCellKey(c.key), c.index) << c.key;
  }
}

// Spellings such as 03, +3 and -0 are refused because they would give one cell several keys.
// 2147483648 is one past INT_MAX and must fail, not wrap round.
TEST(RulesCellKey, RefusesAnyTextCellKeyWouldNotWrite) {
  const char* const cases[] = {
      "[3, 0]",
      " [3,0]",
      "[3,0] ",
      "3,0",
      "[3,0",
      "3,0]",
      "[a,b]",
      "[3;0]",
      "[3,0,1]",
      "[3,0]]",
      "[[3,0]",
      "[,0]",
      "[3,]",
      "[]",
      "",
      "[03,0]",
      "[+3,0]",
      "[-0,0]",
      "[0,-]",
      "[0x3,0]",
      "[2147483648,0]",
      "[0,-2147483649]",
      "[99999999999999999999,0]",
  };
  for (const char* text : cases) EXPECT_EQ(ParseCellKey(text), std::nullopt) << '"' << text << '"';
}

// The explicit length 6 keeps the NUL inside the string. A parser that stopped at it would see a
// valid [3,0] in the first case.
TEST(RulesCellKey, StopsAtAnEmbeddedNul) {
  EXPECT_EQ(ParseCellKey(std::string("[3,0]\0", 6)), std::nullopt);
  EXPECT_EQ(ParseCellKey(std::string("[3\0,0]", 6)), std::nullopt);
}

}  // namespace
