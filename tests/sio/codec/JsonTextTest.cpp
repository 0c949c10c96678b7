// JSON as the JavaScript peers write it: lone surrogates make the round trip as WTF-8, numbers are
// written as JSON.stringify writes them, and the packets a JavaScript peer takes are taken as it
// holds them (not taken for a broken peer); only nesting past the limit ends a session.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "sio/codec/JsNumber.hpp"
#include "sio/codec/JsonText.hpp"
#include "sio/codec/Packet.hpp"

namespace sio {
namespace {

using Json = nlohmann::ordered_json;

struct RoundTrip {
  const char* name;
  std::string wire;     // as JSON.stringify writes it
  std::string decoded;  // the string we hold
};

// Each row is checked in both directions, so wire has to be spelled exactly as DumpJson writes it,
// with lower-case escapes. A surrogate pair counts as one character only in high-low order; the
// reversed pair decodes to two separate three-byte sequences.
TEST(JsonText, StringsReadAsJavaScriptReadsThemAndComeBackAsItWritesThem) {
  const std::vector<RoundTrip> cases = {
      {"lone high surrogate", R"("a\ud800b")", "a\xED\xA0\x80" "b"},
      {"lone low surrogate", R"("\udfff")", "\xED\xBF\xBF"},
      {"high surrogate at the end", R"("cut \ud83d")", "cut \xED\xA0\xBD"},
      {"low before high is two lone ones", R"("\ude00\ud83d")", "\xED\xB8\x80\xED\xA0\xBD"},
      {"a proper pair is plain UTF-8", "\"\xF0\x9F\x98\x80\"", "\xF0\x9F\x98\x80"},
      {"the marker character itself", "\"\xEF\xB7\x90\xEE\x80\x80\"", "\xEF\xB7\x90\xEE\x80\x80"},
      {"the marker next to a lone surrogate", "\"\xEF\xB7\x90\\ud800\xEF\xB7\x90\"", "\xEF\xB7\x90\xED\xA0\x80\xEF\xB7\x90"},
      {"escapes JavaScript writes", R"("q\"b\\n\nt\tc\u0001")", "q\"b\\n\nt\tc\x01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json value;
    std::string error;
    // An ASSERT, because get<std::string>() below throws when the value is not a string.
    ASSERT_TRUE(ParseJson(c.wire, value, error)) << error;
    EXPECT_EQ(value.get<std::string>(), c.decoded);
    EXPECT_EQ(DumpJson(value), c.wire);
  }
}

// Covers the places a string can sit other than the top level: an object key, and a value inside
// an object inside an array.
TEST(JsonText, SurrogatesInKeysAndDeepInsideSurviveAndKeyOrderIsKept) {
  const std::string wire = R"({"z\udc00":[1,{"k":"\ud800"}],"a":-2,"m":[true,null,1.5,"x"]})";
  Json value;
  std::string error;
  ASSERT_TRUE(ParseJson(wire, value, error)) << error;
  // Relies on ordered_json, which keeps insertion order; a sorted object would put "a" first and
  // the dump would no longer equal the wire text.
  EXPECT_EQ(value.begin().key(), "z\xED\xB0\x80");
  EXPECT_EQ(value.at("z\xED\xB0\x80").at(1).at("k"), "\xED\xA0\x80");
  EXPECT_EQ(DumpJson(value), wire);
  // Upper-case escapes are read too; JSON.stringify writes lower case.
  ASSERT_TRUE(ParseJson(R"(["\uD800"])", value, error));
  EXPECT_EQ(DumpJson(value), R"(["\ud800"])");
}

// Without surrogates, nlohmann's own dump() is the reference. 18446744073709551615 is the largest
// 64-bit unsigned value, so it also shows that integers are not rounded through a double.
TEST(JsonText, DumpMatchesNlohmannWhereNoSurrogateIsInvolvedAndReplacesInvalidUtf8) {
  const Json plain = Json::parse(R"({"z":1,"a":[2.5,-3,18446744073709551615,1e300,"h\u00e9 \u65e5",false,null],"e":{}})");
  EXPECT_EQ(DumpJson(plain), plain.dump());
  // Every ASCII byte, escaped or copied as nlohmann does, alone and inside runs of plain text.
  std::string ascii;
  // The x and y after each byte put every escape between runs of plain text. Appending an
  // initializer list keeps the NUL at c = 0, which appending a C string would lose.
  for (int c = 0; c < 0x80; ++c) ascii += {static_cast<char>(c), 'x', 'y'};
  EXPECT_EQ(DumpJson(Json(ascii)), Json(ascii).dump());
  // 0xFF never occurs in UTF-8 and 0xC3 opens a two-byte sequence that the end of the string cuts
  // off; each becomes one U+FFFD. The literals are split because b would otherwise be read as
  // another hex digit of the escape.
  EXPECT_EQ(DumpJson(Json("a\xFF" "b\xC3")), "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"");
  // Encoding an event name goes the same way.
  EXPECT_EQ(EncodeEventPayload("n\xED\xA0\x80", {"1"}), R"(["n\ud800",1])");
}

TEST(JsonText, BrokenJsonIsStillRefused) {
  for (const char* text : {R"("\ud800)", R"("\ud8")", R"("\u)", R"(["\ud800",])", "\"\xED\xA0\x80\""}) {
    SCOPED_TRACE(text);
    Json value;
    std::string error;
    EXPECT_FALSE(ParseJson(text, value, error));
    EXPECT_FALSE(error.empty());
  }
}

// Object keys are reordered only when dumping; the object itself keeps the order in which they
// were added.
TEST(JsonText, NumbersAndKeysComeOutAsJsonStringifyWritesThem) {
  struct NumberCase {
    double value;
    const char* text;  // String(value) in JavaScript
  };
  // The rows sit on both sides of the switch to exponent form: 1e20 is written out but 1e21 is
  // not, and 0.000001 is written out but 1e-7 is not. Negative zero loses its sign.
  const std::vector<NumberCase> numbers = {
      {1500.0, "1500"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {-0.0, "0"}, {1e21, "1e+21"}, {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"}, {1.5e-7, "1.5e-7"}, {0.000001, "0.000001"},
      {1e-7, "1e-7"}, {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.1 + 0.2, "0.30000000000000004"}, {100000.0, "100000"}, {12.5e5, "1250000"},
  };
  for (const auto& c : numbers) {
    EXPECT_EQ(JsNumberText(c.value), c.text);
    EXPECT_EQ(DumpJson(Json(c.value)), c.text);
  }
  // The two writers differ here: JsNumberText gives the text a number has as an event name, while
  // JSON has no infinity or NaN, so DumpJson writes null.
  EXPECT_EQ(JsNumberText(std::numeric_limits<double>::infinity()), "Infinity");
  EXPECT_EQ(DumpJson(Json(std::numeric_limits<double>::infinity())), "null");
  EXPECT_EQ(DumpJson(Json(std::nan(""))), "null");
  // JavaScript lists array-index keys first, ascending; everything else keeps its order.
  Json object = Json::object();
  // The largest array index is 4294967294, so 4294967295 is an ordinary key, as are "02" and "-1",
  // which are not the plain decimal form of an index.
  for (const char* key : {"b", "10", "2", "a", "02", "-1", "4294967295", "4294967294", "0"}) object[key] = 1;
  EXPECT_EQ(DumpJson(object), R"({"0":1,"2":1,"10":1,"4294967294":1,"b":1,"a":1,"02":1,"-1":1,"4294967295":1})");
}

TEST(JsonText, OverflowingNumbersBecomeNullOutsideStringsOnly) {
  // nullopt means that nothing had to be replaced; the 1e999 here is inside a string and does not
  // count.
  EXPECT_EQ(NullOverflowingNumbers(R"([1,2.5,"1e999"])"), std::nullopt);
  // The escaped quote in a\"1e999 must not end the string, or the digits after it would be taken
  // for a number and replaced.
  EXPECT_EQ(NullOverflowingNumbers(R"({"1e999":1e999,"s":"a\"1e999","n":[-1E+400,2]})"),
            R"({"1e999":null,"s":"a\"1e999","n":[null,2]})");
  // Counts the characters of the number at the start of the text and stops at the comma. Zero
  // means no valid number: "01" gives 0, not the length of its leading 0.
  EXPECT_EQ(JsonNumberLength("-0.5e+3,"), 7u);
  for (const char* bad : {"-", "01", "1.", "1e", ".5", "x"}) EXPECT_EQ(JsonNumberLength(bad), 0u) << bad;
}

// Callers that put this inside an event array pass kMaxJsonDepth - 1 to stay within the limit, as
// the array is a level itself.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct TakenCase {
  const char* name;
  std::string packet;
  std::string payload;  // what the application is handed: what a JavaScript peer holds after reading it
};

// Payloads are compared as text, so what needs no change must keep its spelling: in 2[1e21,1E2]
// the name becomes "1e+21" while the argument stays 1E2.
TEST(DecodeSocket, PacketsAJavaScriptPeerTakesAreTakenAsItHoldsThem) {
  const std::vector<TakenCase> cases = {
      {"number as the event name", "2[1,2]", R"(["1",2])"},
      {"negative fraction as the name, with an ack id", "27[ -1.5 ]", R"([ "-1.5" ])"},
      {"name in exponent form", "2[1e21,1E2]", R"(["1e+21",1E2])"},
      {"name beyond the double range", "2[1E400]", R"(["Infinity"])"},
      {"number beyond the double range", R"(2["x",1E400])", R"(["x",null])"},
      {"overflow beside a string that looks like one", R"(2["x","1E400",{"k":-1e999}])", R"(["x","1E400",{"k":null}])"},
      {"an integer of 400 digits", "2[\"x\",1" + std::string(400, '0') + "]", R"(["x",null])"},
      {"underflow stays a number (0 in JavaScript)", R"(2["x",1e-400])", R"(["x",1e-400])"},
      {"negative overflow in an ack", "31[-1e999]", "[null]"},
      {"overflow in auth", R"(0{"n":1E400})", R"({"n":null})"},
      {"binary event with a number name", R"(52-[3,{"_placeholder":true,"num":0},{"_placeholder":true,"num":1}])",
       R"(["3",{"_placeholder":true,"num":0},{"_placeholder":true,"num":1}])"},
      {"nested to the limit", "2[\"x\"," + Nested(kMaxJsonDepth - 1) + "]", "[\"x\"," + Nested(kMaxJsonDepth - 1) + "]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = DecodeSocket(c.packet);
    auto* packet = std::get_if<SocketPacket>(&decoded);
    // The streamed std::get runs only when the assertion fails; on a decoded packet it would
    // throw.
    ASSERT_NE(packet, nullptr) << std::get<CodecError>(decoded).message;
    EXPECT_EQ(packet->payload, c.payload);
  }
}

TEST(DecodeSocket, NestingPastTheLimitEndsTheSessionWithAClearReason) {
  // The enclosing array or object makes the first two texts one level too deep. With a million
  // levels, a check that recursed once per level could exhaust the stack before reporting
  // anything.
  for (const std::string& packet : {"2[\"x\"," + Nested(kMaxJsonDepth) + "]", "0{\"a\":" + Nested(kMaxJsonDepth) + "}",
                                    "2[\"x\"," + Nested(1000000) + "]"}) {
    auto decoded = DecodeSocket(packet);
    auto* error = std::get_if<CodecError>(&decoded);
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->dropPacket);
    EXPECT_EQ(error->message, "payload refused: JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }
}

TEST(DecodeSocket, BrokenPacketsStayFatalAndLoneSurrogatesAreTaken) {
  // Only the verdict is checked, so the run of unclosed brackets may be refused either for its
  // depth or for its missing end.
  for (const std::string& packet : {std::string("2[]"), std::string("2[true]"), std::string(R"(2["connect"])"),
                                    "2[\"x\"," + std::string(kMaxJsonDepth + 10, '['), std::string("2[1,")}) {
    SCOPED_TRACE(packet);
    auto decoded = DecodeSocket(packet);
    auto* error = std::get_if<CodecError>(&decoded);
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->dropPacket) << error->message;
  }
  auto decoded = DecodeSocket(R"(2["\ud83d",{"\udc00":"x"}])");
  ASSERT_TRUE(std::holds_alternative<SocketPacket>(decoded));
  EXPECT_EQ(std::get<SocketPacket>(decoded).payload, R"(["\ud83d",{"\udc00":"x"}])");
  // CheckJson yields a true value when it finds a problem, so false means the surrogate key is
  // accepted.
  EXPECT_FALSE(CheckJson(R"({"\ud800":1})"));
}

}  // namespace
}  // namespace sio
