// JSON as the JavaScript peers write it: lone surrogates make the round trip as WTF-8, and the
// packets a JavaScript peer takes but we do not are dropped alone, not taken for a broken peer.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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

// Each row is checked both ways: ParseJson must give `decoded`, and DumpJson of that same value
// must give back `wire` byte for byte. A row therefore has to be spelled as DumpJson writes it,
// with lower-case escapes for lone surrogates and raw UTF-8 for proper pairs.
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
    ASSERT_TRUE(ParseJson(c.wire, value, error)) << error;
    EXPECT_EQ(value.get<std::string>(), c.decoded);
    EXPECT_EQ(DumpJson(value), c.wire);
  }
}

TEST(JsonText, SurrogatesInKeysAndDeepInsideSurviveAndKeyOrderIsKept) {
  const std::string wire = R"({"z\udc00":[1,{"k":"\ud800"}],"a":-2,"m":[true,null,1.5,"x"]})";
  Json value;
  std::string error;
  ASSERT_TRUE(ParseJson(wire, value, error)) << error;
  // "z" is first although "a" sorts before it, so an object type that sorts its keys would fail
  // here.
  EXPECT_EQ(value.begin().key(), "z\xED\xB0\x80");
  EXPECT_EQ(value.at("z\xED\xB0\x80").at(1).at("k"), "\xED\xA0\x80");
  EXPECT_EQ(DumpJson(value), wire);
  // Upper-case escapes are read too; JSON.stringify writes lower case.
  ASSERT_TRUE(ParseJson(R"(["\uD800"])", value, error));
  EXPECT_EQ(DumpJson(value), R"(["\ud800"])");
}

TEST(JsonText, DumpMatchesNlohmannWhereNoSurrogateIsInvolvedAndReplacesInvalidUtf8) {
  // 18446744073709551615 is 2^64-1, too large for a signed 64-bit integer, so the writer has to
  // keep unsigned numbers apart.
  const Json plain = Json::parse(R"({"z":1,"a":[2.5,-3,18446744073709551615,1e300,"h\u00e9 \u65e5",false,null],"e":{}})");
  EXPECT_EQ(DumpJson(plain), plain.dump());
  // Every ASCII byte, escaped or copied as nlohmann does, alone and inside runs of plain text.
  std::string ascii;
  for (int c = 0; c < 0x80; ++c) ascii += {static_cast<char>(c), 'x', 'y'};
  EXPECT_EQ(DumpJson(Json(ascii)), Json(ascii).dump());
  // The expected text is spelled out because nlohmann's own dump() throws on invalid UTF-8 by
  // default. The stray FF and the cut-off C3 each become one U+FFFD.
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

// Nested(3) is "[[[]]]". Placed inside a packet's own array or object, Nested(kMaxJsonDepth) is
// one level over the limit.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct PacketCase {
  const char* name;
  std::string packet;
  int attachments;  // for a dropped binary packet: its frames to skip
};

// A dropped packet must still report how many binary frames belong to it, or the caller would take
// those frames for something else. "52-" announces two, so the error carries attachments 2.
TEST(DecodeSocket, PacketsAJavaScriptPeerTakesButWeDoNotAreDroppedAlone) {
  const std::vector<PacketCase> cases = {
      {"number as the event name", "2[1,2]", 0},
      {"negative fraction as the name, with an ack id", "27[-1.5]", 0},
      {"number beyond the double range", R"(2["x",1E400])", 0},
      {"negative overflow in an ack", "31[-1e999]", 0},
      {"nested past the limit", "2[\"x\"," + Nested(kMaxJsonDepth) + "]", 0},
      {"binary event with a number name", R"(52-[3,{"_placeholder":true,"num":0},{"_placeholder":true,"num":1}])", 2},
      {"auth nested past the limit", "0{\"a\":" + Nested(kMaxJsonDepth) + "}", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = DecodeSocket(c.packet);
    auto* error = std::get_if<CodecError>(&decoded);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->dropPacket) << error->message;
    EXPECT_EQ(error->attachments, c.attachments);
  }
}

TEST(DecodeSocket, BrokenPacketsStayFatalAndLoneSurrogatesAreTaken) {
  // A name of `true` is fatal although a number is merely dropped. The deep packet here never
  // closes its brackets, so it is broken JSON and must not pass as one that is just nested too
  // far.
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
  // CheckJson gives something truthy when it objects, so false means the text was accepted.
  EXPECT_FALSE(CheckJson(R"({"\ud800":1})"));
}

}  // namespace
}  // namespace sio
