// The browser build's stand-ins for floating-point from_chars and to_chars give what the standard
// library gives, checked against it here (where it has them) over texts and values that matter.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "base/FloatChars.hpp"

namespace {

// Reads one text with both parsers and compares the error code, the distance consumed and the
// value. The distance is compared on failure too, so "1.5 wings" must stop after three characters
// in both.
template <class Number>
void ExpectSameRead(std::string_view text) {
  Number mine = Number(-7), theirs = Number(-7);
  const auto a = base::FromCharsByStrtod(text.data(), text.data() + text.size(), mine);
  const auto b = std::from_chars(text.data(), text.data() + text.size(), theirs, std::chars_format::general);
  EXPECT_EQ(a.ec, b.ec) << '"' << text << '"';
  EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << '"' << text << '"';
  // Values count only when both reads succeed. NaN never equals itself, so it is tested by kind,
  // and -0 equals 0, so only the sign bit tells "-0" from "0".
  if (a.ec == std::errc() && b.ec == std::errc()) {
    if (std::isnan(theirs)) EXPECT_TRUE(std::isnan(mine)) << text;
    else EXPECT_EQ(mine, theirs) << '"' << text << '"';
    EXPECT_EQ(std::signbit(mine), std::signbit(theirs)) << text;
  }
}

TEST(FloatChars, ReadsAsFromCharsDoes) {
  // Some texts split the two types: "1e-50" and "3.4028236e38" fit a double but fall outside a
  // float's range, while "1e400" is too large for both.
  const char* const kTexts[] = {
      "0", "-0", "1", "-1.5", "3.25", "12.5e3", "1E-2", "  1", "+1", "", "-", ".5", "5.", "1e", "1e+",
      "0x1p3", "-0x10", "inf", "-Infinity", "nan", "1.5 wings", "12,5", "1e400", "-1e400", "1e-400",
      "3.4028236e38", "1e-50", "0.1", "123456789012345678901234567890", "7abc",
  };
  for (const char* text : kTexts) {
    ExpectSameRead<double>(text);
    ExpectSameRead<float>(text);
  }
}

TEST(FloatChars, WritesTheShortestScientificAsToCharsDoes) {
  // 9007199254740993 is 2^53 + 1, which a double cannot hold; it is stored as 9007199254740992.
  const double kValues[] = {
      1, 0.1, 0.3, 1.0 / 3, 2.0 / 3, 1500, 1e21, 1e-7, 123.456, 5e-324, std::numeric_limits<double>::max(),
      std::numeric_limits<double>::min(), 9007199254740993.0, 0.000001, 4.35, 100, 1e100, 2.5, 0.015625,
  };
  for (const double value : kValues) {
    char mine[64], theirs[64];
    const auto a = base::ToCharsScientificByPrintf(mine, mine + sizeof mine, value);
    const auto b = std::to_chars(theirs, theirs + sizeof theirs, value, std::chars_format::scientific);
    ASSERT_EQ(a.ec, std::errc());
    EXPECT_EQ(std::string(mine, a.ptr), std::string(theirs, b.ptr)) << value;
  }
  // 0.1234 is written as "1.234e-01", nine characters, so four cannot hold it.
  char small[4];
  EXPECT_EQ(base::ToCharsScientificByPrintf(small, small + sizeof small, 0.1234).ec, std::errc::value_too_large);
}

}  // namespace
