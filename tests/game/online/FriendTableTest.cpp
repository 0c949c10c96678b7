// The private table's values that come from outside the game's own messages: a code typed or
// pasted by the player, the code of a page address's query, and the invitation that carries it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/online/FriendTable.hpp"
#include "game/present/GeneralSharing.hpp"

namespace {

using game::FriendTable;

TEST(FriendTableTest, ATypedCodeIsUpperCasedStrippedAndCutToSix) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"k7mq2x", "K7MQ2X"}, {" k7 mq-2x ", "K7MQ2X"}, {"K7MQ2XAB", "K7MQ2X"}, {"k7\xC3\xA9mq", "K7MQ"}, {"", ""}};
  for (const auto& [typed, code] : cases) EXPECT_EQ(FriendTable::Normalised(typed), code) << typed;
}

// Only a whole code of the alphabet comes from an address; anything else of it is ignored.
TEST(FriendTableTest, TheCodeOfAnAddressQueryIsAWholeCodeOrNothing) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"?code=k7mq2x", "K7MQ2X"},
      {"?lang=en&code=K7MQ2X&x=1", "K7MQ2X"},
      {"?code=K7MQ0X", ""},          // 0 is no letter of a code
      {"?code=K7MQ2", ""},           // short
      {"?code=K7MQ2X%3Cb%3E", ""},   // more than a code
      {"?code=K7%20MQ2X", ""},
      {"?mycode=K7MQ2X", ""},
      {"", ""},
  };
  for (const auto& [query, code] : cases) EXPECT_EQ(FriendTable::CodeOfQuery(query), code) << query;
}

TEST(FriendTableTest, TheTableInvitationIsTheGamesWithTheCodeAndInABrowserTheLink) {
  const auto plain = game::GeneralSharing::TableInvitation("K7MQ2X", "");
  const auto general = game::GeneralSharing::GeneralInvitation();
  EXPECT_EQ(plain.subject, general.subject);
  EXPECT_EQ(plain.title, general.title);
  EXPECT_EQ(plain.body, general.body + "\nMy table code: K7MQ2X");
  const auto web = game::GeneralSharing::TableInvitation("K7MQ2X", "https://sos.example/play/");
  EXPECT_EQ(web.body, general.body + "\nMy table code: K7MQ2X\nhttps://sos.example/play/?code=K7MQ2X");
}

}  // namespace
