/*
 * Pins down CubeIndex as a value: its hash, its text form, its equality and its component-wise
 * arithmetic. Exact hash numbers are compared, so a change to the formula, the shift or the
 * wrapping fails here even if equal indexes still hash alike.
 */
#include "game/board/CubeIndex.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace game {
namespace {

struct HashCase {
  CubeIndex index;
  std::int32_t hash;
  const char* key;
};

// Hashes worked out by hand from hx ^ (hy + hx * 64 + (hx >> 2) + 663608960), wrapping at 32 bits.
const HashCase kCases[] = {
    {{0, 0}, 663608960, "[0,0]"},
    {{1, 0}, 663609025, "[1,0]"},
    {{3, 0}, 663609155, "[3,0]"},
    {{6, 6}, 663609345, "[6,6]"},
    {{-1, 2}, -663608898, "[-1,2]"},  // the shift extends the sign
    {{-7, -3}, -663608510, "[-7,-3]"},
    {{2147483647, -2147483647 - 1}, -1200479808, "[2147483647,-2147483648]"},  // the sums wrap
};

// For [6,6] the sum is 6 + 384 + 1 + 663608960 = 663609351, and XOR with 6 gives 663609345.
TEST(CubeIndexTest, HashAndKeyFollowTheFixedFormulas) {
  for (const auto& c : kCases) {
    EXPECT_EQ(c.index.GetHashCode(), c.hash) << c.key;
    EXPECT_EQ(c.index.ToString(), c.key);
  }
}

TEST(CubeIndexTest, EqualExactlyWhenBothComponentsAreEqual) {
  const CubeIndex a{2, 5};
  EXPECT_EQ(a, (CubeIndex{2, 5}));
  EXPECT_NE(a, (CubeIndex{5, 2}));
  EXPECT_NE(a, (CubeIndex{2, 4}));
  EXPECT_NE(a, (CubeIndex{3, 5}));
  const CubeIndex same{2, 5};
  EXPECT_TRUE(a.Equals(&same));
  EXPECT_FALSE(a.Equals(nullptr));
  EXPECT_EQ((CubeIndex{1, 2} + CubeIndex{3, -4}), (CubeIndex{4, -2}));
  EXPECT_EQ((CubeIndex{1, 2} - CubeIndex{3, -4}), (CubeIndex{-2, 6}));
  // The repeated {1, 2} collapses while the swapped pair stays, so two remain.
  std::unordered_set<CubeIndex> set{{1, 2}, {2, 1}, {1, 2}};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace game
