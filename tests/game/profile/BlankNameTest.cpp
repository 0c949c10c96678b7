#include <gtest/gtest.h>

#include <string>

#include "game/profile/BlankName.hpp"

namespace {

TEST(BlankNameTest, OnlySpacesAndInvisibleCharactersAreBlank) {
  struct Case {
    const char* name;
    bool blank;
  };
  const Case cases[] = {
      {"", true},
      {" \t ", true},
      {"\u00A0\u2003\u3000", true},        // no-break, em and ideographic spaces
      {"\u200B\u200D\uFEFF", true},        // zero-width space and joiner, byte-order mark
      {"\u2066\u202E\u2069", true},        // direction isolates and overrides
      {"\U000E0041\U000E007F", true},      // tag characters
      {"\u3164\u115F", true},              // Hangul fillers
      {"a", false},
      {" Bo ", false},
      {"\u200B0", false},                  // a digit behind a zero-width space
      {"\u00E9", false},                   // a letter outside ASCII
      {"\xA0", false},                     // a stray byte is not a space
  };
  for (const Case& c : cases) EXPECT_EQ(game::IsBlankName(c.name), c.blank) << testing::PrintToString(std::string(c.name));
}

}  // namespace
