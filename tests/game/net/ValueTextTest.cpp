/*
 * Feeds JSON literals and plain strings to the value conversions used for messages and compares
 * the results with tables of expected values. TextForm, ParseInt and ParseBool are checked first,
 * since the keyed readers show the same rules when they take a value out of a message. The
 * tolerant readers fall back to 0 or false on unreadable text, while the strict ones throw a
 * MessageError. A last group checks ValueToInt, ValueToBool and ValueToText, which start from a
 * JSON value instead of a key and follow rules of their own for rounding and null.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/net/MessageError.hpp"
#include "game/net/ValueText.hpp"

namespace {

using Json = nlohmann::ordered_json;

TEST(ValueTextTest, TextFormOfEachKindOfValue) {
  struct Case {
    const char* json;
    // Empty for JSON null, which has no text; this differs from the empty string, whose text is
    // "".
    std::optional<std::string> text;
  };
  // 18446744073709551615 is the largest unsigned 64-bit number, so its digits survive only if it
  // is not forced through a signed type. A whole double loses its fraction (250.0 gives "250"),
  // and quotes that belong to a string's content stay.
  const Case cases[] = {
      {R"("abc")", "abc"},        {R"("")", ""},           {"250", "250"},          {"-7", "-7"},
      {"18446744073709551615", "18446744073709551615"},     {"250.0", "250"},        {"1.5", "1.5"},
      {"true", "True"},           {"false", "False"},      {"null", std::nullopt},  {R"("\"30\"")", "\"30\""},
  };
  for (const auto& c : cases) EXPECT_EQ(game::TextForm(Json::parse(c.json)), c.text) << c.json;
  // Objects and arrays have no text form and throw, unlike null, which gives an empty optional.
  EXPECT_THROW(game::TextForm(Json::parse("{}")), game::MessageError);
  EXPECT_THROW(game::TextForm(Json::parse("[1]")), game::MessageError);
}

TEST(ValueTextTest, IntegerAndBooleanText) {
  struct IntCase {
    const char* text;
    std::optional<int> value;
  };
  // One past either end of the int range has no value instead of wrapping. The smallest int is
  // written as a subtraction because the literal 2147483648 does not fit an int. Spaces around the
  // number and a plus sign are accepted, quotes are not.
  const IntCase ints[] = {
      {"30", 30},          {" -12 ", -12},      {"+5", 5},           {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},         {"2147483648", std::nullopt},           {"99999999999999999999", std::nullopt},
      {"", std::nullopt},  {"-", std::nullopt}, {"1.5", std::nullopt}, {"12a", std::nullopt}, {"\"30\"", std::nullopt},
  };
  for (const auto& c : ints) {
    EXPECT_EQ(game::ParseInt(c.text), c.value) << c.text;
    // The tolerant form differs only on failure: wherever ParseInt finds nothing it gives 0, so
    // its caller cannot tell "12a" from "0".
    EXPECT_EQ(game::TolerantInt(c.text), c.value.value_or(0)) << c.text;
  }
  struct BoolCase {
    const char* text;
    std::optional<bool> value;
  };
  // Letter case and surrounding spaces do not matter, but the whole word must match: "Truee"
  // fails, and so does "1".
  const BoolCase bools[] = {{"True", true},   {"false", false},       {"TRUE", true},         {" fAlSe ", false},
                            {"1", std::nullopt}, {"yes", std::nullopt}, {"", std::nullopt}, {"Truee", std::nullopt}};
  for (const auto& c : bools) {
    EXPECT_EQ(game::ParseBool(c.text), c.value) << c.text;
    EXPECT_EQ(game::TolerantBool(c.text), c.value.value_or(false)) << c.text;
  }
  // Repeated quotes at an end all go, quotes inside the text stay, and text made only of quotes
  // becomes empty.
  EXPECT_EQ(game::TrimQuotes("\"\"90\""), "90");
  EXPECT_EQ(game::TrimQuotes("a\"b"), "a\"b");
  EXPECT_EQ(game::TrimQuotes("\"\""), "");
}

TEST(ValueTextTest, ReadersOfAMessage) {
  // The value of "q" is a string of four characters, the quotes around 90 included; "qb" holds
  // True in quotes the same way.
  const Json data = Json::parse(R"({"s":"x","n":90,"q":"\"90\"","t":true,"bad":"maybe","nul":null,"obj":{"a":1},
                                    "arr":[1],"qb":"\"True\""})");
  EXPECT_EQ(game::ReadText(&data, "s"), "x");
  EXPECT_EQ(game::ReadText(&data, "n"), "90");
  EXPECT_EQ(game::ReadText(&data, "t"), "True");
  EXPECT_EQ(game::ReadText(&data, "q"), "\"90\"");
  EXPECT_EQ(game::ReadTrimmedText(&data, "q"), "90");
  // ParseInt refuses quoted digits, so 90 comes out only because this reader trims the quotes
  // before it parses.
  EXPECT_EQ(game::ReadTolerantInt(&data, "q"), 90);
  // Tolerance covers unreadable text only; the failure table below shows that a null or missing
  // value still throws.
  EXPECT_EQ(game::ReadTolerantInt(&data, "bad"), 0);
  EXPECT_TRUE(game::ReadTolerantBool(&data, "qb"));
  EXPECT_FALSE(game::ReadTolerantBool(&data, "bad"));
  EXPECT_TRUE(game::ReadStrictBool(&data, "t"));
  EXPECT_EQ(game::ReadObject(&data, "obj").size(), 1u);

  // Every way a read abandons the message, with the key named in the reason.
  struct Failure {
    const Json* data;
    const char* key;
    // Selects the call in the switch below; a number without a case of its own falls to the object
    // reader.
    int reader;  // 0 text, 1 strict bool, 2 tolerant int, 3 object
  };
  // The strict bool refuses "qb" because it does not trim quotes, though the tolerant one reads it
  // as true. The number 90 is no boolean either. A null data pointer fails like a missing key.
  const Failure failures[] = {
      {nullptr, "s", 0},  {&data, "missing", 0}, {&data, "nul", 0}, {&data, "obj", 0}, {&data, "arr", 0},
      {&data, "bad", 1},  {&data, "qb", 1},      {&data, "n", 1},   {&data, "nul", 2}, {&data, "missing", 2},
      {&data, "s", 3},    {&data, "missing", 3}, {&data, "nul", 3}, {nullptr, "obj", 3},
  };
  for (const auto& f : failures) {
    try {
      switch (f.reader) {
        case 0: game::ReadText(f.data, f.key); break;
        case 1: game::ReadStrictBool(f.data, f.key); break;
        case 2: game::ReadTolerantInt(f.data, f.key); break;
        default: game::ReadObject(f.data, f.key); break;
      }
      // Reached only when the reader returned normally. The failure is recorded without leaving
      // the loop, so the remaining rows still run.
      ADD_FAILURE() << "no error for " << f.key << " with reader " << f.reader;
    } catch (const game::MessageError& error) {
      EXPECT_NE(std::string(error.what()).find(f.key), std::string::npos) << error.what();
    }
  }
}

TEST(ValueTextTest, RecordPropertyConversions) {
  struct IntCase {
    const char* json;
    std::optional<int> value;
  };
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The range
  // applies to the rounded number, so 2147483647.4 still fits. Text must be a plain integer, so
  // "12.0" is refused although a JSON number with a fraction is accepted.
  const IntCase ints[] = {
      {"1200", 1200},           {R"("1200")", 1200},      {"2.5", 2},               {"3.5", 4},
      {"-2.5", -2},             {"2.4999", 2},            {"2147483647", 2147483647}, {"2147483647.4", 2147483647},
      {"2147483648", std::nullopt},                        {"-2147483649", std::nullopt}, {"1e20", std::nullopt},
      {"18446744073709551615", std::nullopt},              {R"("12.0")", std::nullopt},   {R"("x")", std::nullopt},
      {"null", std::nullopt},   {"true", std::nullopt},   {"{}", std::nullopt},
  };
  for (const auto& c : ints) {
    const Json value = Json::parse(c.json);
    if (c.value) {
      EXPECT_EQ(game::ValueToInt(value, "k"), *c.value) << c.json;
    } else {
      EXPECT_THROW(game::ValueToInt(value, "k"), game::MessageError) << c.json;
    }
  }
  struct BoolCase {
    const char* json;
    std::optional<bool> value;
  };
  // Any number but zero is true, and 0.5 shows that it is not rounded to an integer first. Text
  // must spell the word, so the string "1" is refused while the number 1 is true.
  const BoolCase bools[] = {
      {"true", true},  {"false", false}, {"1", true},    {"0", false},          {"-3", true},
      {"0.0", false},  {"0.5", true},    {R"("tRuE")", true}, {R"("False")", false}, {R"("1")", std::nullopt},
      {"null", std::nullopt},            {"[]", std::nullopt},
  };
  for (const auto& c : bools) {
    const Json value = Json::parse(c.json);
    if (c.value) {
      EXPECT_EQ(game::ValueToBool(value, "k"), *c.value) << c.json;
    } else {
      EXPECT_THROW(game::ValueToBool(value, "k"), game::MessageError) << c.json;
    }
  }
  // Null becomes empty text here, whereas ReadText throws for a null value.
  EXPECT_EQ(game::ValueToText(Json(nullptr), "k"), "");
  EXPECT_EQ(game::ValueToText(Json(12), "k"), "12");
  EXPECT_THROW(game::ValueToText(Json::object(), "k"), game::MessageError);
}

}  // namespace
