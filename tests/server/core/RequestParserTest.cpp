/*
 * Checks how the arguments of one "req" message become either a parsed request or a rejection with
 * a reason. A table runs through the message shapes, and separate tests cover the size limit,
 * which payloads are kept, and deep nesting. ParseRequest gets its size limit with each call and
 * returns a variant, so a test first asks which alternative it holds and then looks inside.
 */
#include "server/core/RequestParser.hpp"

#include <gtest/gtest.h>

namespace server {
namespace {

using Json = nlohmann::ordered_json;

struct Case {
  const char* name;
  std::vector<Json> args;
  std::optional<Refusal> refusal;  // none: taken
  // What the outcome must report. It is empty when the message was refused before a name could be
  // read, but an unknown name such as "XYZ" is still passed on.
  std::string event;
};

TEST(RequestParser, ReadsEveryShapeDefensively) {
  // 17 KiB of filler, over the 16 KiB limit the table is run with, in a message that is otherwise
  // well formed.
  const std::string big(17 * 1024, 'x');
  const std::vector<Case> cases{
      {"no argument", {}, Refusal::NotText, ""},
      {"two arguments", {Json("{}"), Json("{}")}, Refusal::NotText, ""},
      {"an object instead of text", {Json{{"en", "VC"}}}, Refusal::NotText, ""},
      {"a number", {Json(5)}, Refusal::NotText, ""},
      {"oversize", {Json("{\"en\":\"LB\",\"data\":\"" + big + "\"}")}, Refusal::Oversize, ""},
      {"not JSON", {Json("{\"en\":")}, Refusal::NotJson, ""},
      {"JSON but an array", {Json("[\"VC\"]")}, Refusal::NotJson, ""},
      {"no en", {Json("{\"data\":{}}")}, Refusal::NoEvent, ""},
      {"en a number", {Json("{\"en\":7,\"data\":{}}")}, Refusal::NoEvent, ""},
      {"unknown en", {Json("{\"en\":\"XYZ\",\"data\":{}}")}, Refusal::UnknownEvent, "XYZ"},
      {"en in the wrong case", {Json("{\"en\":\"sp\",\"data\":{}}")}, Refusal::UnknownEvent, "sp"},
      {"SP without data", {Json("{\"en\":\"SP\"}")}, Refusal::BadData, "SP"},
      {"MOU with array data", {Json("{\"en\":\"MOU\",\"data\":[1]}")}, Refusal::BadData, "MOU"},
      {"WR with text data", {Json("{\"en\":\"WR\",\"data\":\"100\"}")}, Refusal::BadData, "WR"},
      {"VC", {Json(R"({"en":"VC","data":{"cv":"1.0","ne":"SP"}})")}, std::nullopt, "VC"},
      {"BL carries an array", {Json(R"({"en":"BL","data":[""]})")}, std::nullopt, "BL"},
      {"HOME carries [null]", {Json(R"({"en":"HOME","data":[null]})")}, std::nullopt, "HOME"},
      {"LB without data", {Json(R"({"en":"LB"})")}, std::nullopt, "LB"},
      {"data before en", {Json(R"({"data":{"UserId":"3"},"en":"DUP"})")}, std::nullopt, "DUP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParseOutcome outcome = ParseRequest(c.args, 16 * 1024);
    if (c.refusal) {
      const auto* rejected = std::get_if<RequestRejected>(&outcome);
      ASSERT_NE(rejected, nullptr);
      // Compares names instead of enum values, so that a failure prints readable reasons.
      EXPECT_EQ(RefusalName(rejected->refusal), RefusalName(*c.refusal));
      EXPECT_EQ(rejected->event, c.event);
    } else {
      const auto* request = std::get_if<ParsedRequest>(&outcome);
      ASSERT_NE(request, nullptr);
      EXPECT_EQ(request->event, c.event);
    }
  }
}

// A text of exactly the limit is read; one byte more is refused unread, whatever the limit.
TEST(RequestParser, TakesATextOfExactlyTheLimitAndRefusesOneByteMore) {
  const std::string head = R"({"en":"LB","data":")";
  const std::string tail = R"("})";
  for (const std::size_t limit : {std::size_t{64}, std::size_t{16 * 1024}}) {
    SCOPED_TRACE(limit);
    // The head is 19 bytes and the tail 2, so a limit of 64 takes 43 filler bytes: 19 + 43 + 2 =
    // 64. The text below has 44 and comes to 65.
    const std::string atLimit = head + std::string(limit - head.size() - tail.size(), 'x') + tail;
    ASSERT_EQ(atLimit.size(), limit);
    const ParseOutcome taken = ParseRequest({Json(atLimit)}, limit);
    const auto* request = std::get_if<ParsedRequest>(&taken);
    ASSERT_NE(request, nullptr) << "a text of exactly the limit was refused";
    EXPECT_EQ(request->event, "LB");

    const std::string over = head + std::string(limit - head.size() - tail.size() + 1, 'x') + tail;
    const ParseOutcome refused = ParseRequest({Json(over)}, limit);
    const auto* rejected = std::get_if<RequestRejected>(&refused);
    ASSERT_NE(rejected, nullptr) << "a text one byte over the limit was taken";
    EXPECT_EQ(RefusalName(rejected->refusal), RefusalName(Refusal::Oversize));
    EXPECT_EQ(rejected->event, "") << "an oversize text is not read for its event";
  }
}

TEST(RequestParser, KeepsTheObjectPayloadAndDropsTheOthers) {
  // If the request were rejected, std::get would throw and fail the test, so no separate check is
  // needed.
  const auto mou = std::get<ParsedRequest>(ParseRequest({Json(R"({"en":"MOU","data":{"cellIndex":"[3,4]","cellType":"S"}})")}, 1024));
  EXPECT_EQ(mou.data, Json::parse(R"({"cellIndex":"[3,4]","cellType":"S"})"));
  const auto cc = std::get<ParsedRequest>(ParseRequest({Json(R"({"en":"CC","data":["x"]})")}, 1024));
  // An array payload is accepted for this event but not handed on: data is null.
  EXPECT_TRUE(cc.data.is_null());
}

TEST(RequestParser, SurvivesDeepNesting) {
  // 10,019 bytes in all, under the 16 KiB limit, so the size check cannot turn it away and the
  // parser really meets the 5,000 levels.
  const std::string deep = "{\"en\":\"LB\",\"data\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
  const auto outcome = ParseRequest({Json(deep)}, 16 * 1024);
  EXPECT_TRUE(std::holds_alternative<ParsedRequest>(outcome));
}

}  // namespace
}  // namespace server
