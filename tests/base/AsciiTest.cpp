#include <gtest/gtest.h>

#include <string_view>

#include "base/Ascii.hpp"

namespace {

// The server's numbers may arrive as text with blanks around them; only the "C" locale's six blanks
// are trimmed, never a character of the value itself.
TEST(AsciiTest, TrimBlanksTakesTheSixBlanksOffBothEndsOnly) {
  struct Case {
    std::string_view text;
    std::string_view trimmed;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\n\r\f\v", ""},
      {"12", "12"},
      {" 12 ", "12"},
      {"\t-3.5\r\n", "-3.5"},
      {"1 2", "1 2"},
      {"\v\fTrue\f", "True"},
      {"\xa0" "7", "\xa0" "7"},  // a no-break space is no ASCII blank
      {std::string_view("\0 1", 3), std::string_view("\0 1", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(base::TrimBlanks(c.text), c.trimmed);
  }
}

}  // namespace
