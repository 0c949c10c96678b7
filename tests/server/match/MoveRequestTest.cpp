/*
 * Covers the parser that turns a client's move message into a cell and a letter. The cell arrives
 * as text that itself holds a JSON pair, so there are two layers to get wrong. A refusal returns
 * no move and puts its reason into the caller's string, which these tests compare word for word.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/match/MoveRequest.hpp"

namespace {

using Json = nlohmann::ordered_json;

TEST(MoveRequest, ReadsTheClientsMove) {
  std::string why;
  const auto move = server::ParseMoveRequest(Json::parse(R"({"cellIndex":"[3,4]","cellType":"S"})"), why);
  ASSERT_TRUE(move) << why;
  EXPECT_EQ(move->cell, (rules::CellIndex{3, 4}));
  EXPECT_EQ(move->letter, rules::Letter::S);
  // The keys are swapped here, as their order does not matter on the way in.
  const auto o = server::ParseMoveRequest(Json::parse(R"({"cellType":"O","cellIndex":"[0,6]"})"), why);
  ASSERT_TRUE(o) << why;
  EXPECT_EQ(o->letter, rules::Letter::O);
  EXPECT_EQ(o->cell, (rules::CellIndex{0, 6}));
}

TEST(MoveRequest, RefusesEverythingElseAndSaysWhy) {
  struct Case {
    const char* data;
    const char* why;
  };
  // The texts also fix the order of the checks: the long row of ones is refused for its length
  // before anyone counts its numbers. 99999999999 is a valid JSON number but too big for an int,
  // so it counts as no integer.
  const Case cases[] = {
      {R"([""])", "data is not an object"},
      {R"({"cellType":"S"})", "cellIndex missing or not a string"},
      {R"({"cellIndex":[3,4],"cellType":"S"})", "cellIndex missing or not a string"},
      {R"({"cellIndex":"3,4","cellType":"S"})", "cellIndex is not a pair [x,y]"},
      {R"({"cellIndex":"[3]","cellType":"S"})", "cellIndex is not a pair [x,y]"},
      {R"({"cellIndex":"[3,4,5]","cellType":"S"})", "cellIndex is not a pair [x,y]"},
      {R"({"cellIndex":"[3,4","cellType":"S"})", "cellIndex is not a pair [x,y]"},
      {R"({"cellIndex":"[3.5,4]","cellType":"S"})", "cellIndex holds no integers"},
      {R"({"cellIndex":"[\"3\",4]","cellType":"S"})", "cellIndex holds no integers"},
      {R"({"cellIndex":"[99999999999,4]","cellType":"S"})", "cellIndex holds no integers"},
      {R"({"cellIndex":"[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1]","cellType":"S"})", "cellIndex too long"},
      {R"({"cellIndex":"[3,4]"})", "cellType missing or not a string"},
      {R"({"cellIndex":"[3,4]","cellType":"s"})", "cellType is neither S nor O"},
      {R"({"cellIndex":"[3,4]","cellType":"S_Selector"})", "cellType is neither S nor O"},
      {R"({"cellIndex":"[3,4]","cellType":1})", "cellType missing or not a string"},
  };
  for (const Case& c : cases) {
    // A fresh string per case, so a reason left by the previous one cannot pass for this one's.
    std::string why;
    EXPECT_FALSE(server::ParseMoveRequest(Json::parse(c.data), why)) << c.data;
    EXPECT_EQ(why, c.why) << c.data;
  }
}

}  // namespace
