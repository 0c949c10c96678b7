/*
 * Checks the Engine.IO and Socket.IO codecs against literal wire texts. The round-trip tables pair
 * a text with its packet: the text must decode to the packet and the packet must encode back to
 * the same bytes. The malformed tables only require a CodecError. Texts that are accepted but
 * never written that way, such as an ack id with leading zeros, cannot make the round trip and are
 * only decoded. The remaining tests cover the event payload writer, the reserved names and the
 * JSON check with its depth limit.
 */
#include "sio/codec/Packet.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sio {
namespace {

// ---- Engine.IO ----

struct EngineCase {
  std::string wire;
  EnginePacket packet;
};

// GoogleTest finds this through the argument's namespace and uses it to show the parameter;
// PrintToString quotes the text and escapes unprintable bytes.
void PrintTo(const EngineCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.wire); }

class EngineRoundTrip : public ::testing::TestWithParam<EngineCase> {};

TEST_P(EngineRoundTrip, DecodesAndEncodesBack) {
  const EngineCase& c = GetParam();
  Decoded<EnginePacket> decoded = DecodeEngineText(c.wire);
  // Has to stop the test on failure, since the std::get below throws when the variant holds the
  // error.
  ASSERT_TRUE(std::holds_alternative<EnginePacket>(decoded)) << std::get<CodecError>(decoded).message;
  EXPECT_EQ(std::get<EnginePacket>(decoded), c.packet);
  // Encodes the expected packet and not the decoded one, so a decoding mistake cannot hide or
  // cause an encoding failure.
  EXPECT_EQ(EncodeEngine(c.packet), c.wire);
}

// The first character is the type and the rest is the payload: 42["hi"] is a Message (4) whose
// payload 2["hi"] starts with the Socket.IO type.
INSTANTIATE_TEST_SUITE_P(
    Wire, EngineRoundTrip,
    ::testing::Values(
        EngineCase{R"(0{"sid":"x","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})",
                   {EngineType::Open,
                    R"({"sid":"x","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})"}},
        EngineCase{"1", {EngineType::Close, ""}}, EngineCase{"2", {EngineType::Ping, ""}},
        EngineCase{"3", {EngineType::Pong, ""}}, EngineCase{"2probe", {EngineType::Ping, "probe"}},
        EngineCase{"4", {EngineType::Message, ""}},
        EngineCase{R"(42["hi"])", {EngineType::Message, R"(2["hi"])"}},
        EngineCase{"4\xc3\xa9\xf0\x9f\x98\x80", {EngineType::Message, "\xc3\xa9\xf0\x9f\x98\x80"}},
        EngineCase{"5", {EngineType::Upgrade, ""}}, EngineCase{"6", {EngineType::Noop, ""}}));

// A binary frame has no type digit, so the binary flag is what keeps EncodeEngine from putting a 4
// in front. The explicit length keeps the leading NUL, which would otherwise end the literal at
// zero bytes.
TEST(EngineBinary, CarriesRawBytesAsMessage) {
  const std::string bytes("\x00\xff\x01", 3);
  EnginePacket packet = DecodeEngineBinary(bytes);
  EXPECT_TRUE(packet.binary);
  EXPECT_EQ(packet.type, EngineType::Message);
  EXPECT_EQ(EncodeEngine(packet), bytes);
}

class EngineMalformed : public ::testing::TestWithParam<std::string> {};

TEST_P(EngineMalformed, IsRejected) {
  EXPECT_TRUE(std::holds_alternative<CodecError>(DecodeEngineText(GetParam()))) << GetParam();
}

// Data is refused after types that carry none: a Ping may be bare or "probe", so 2x fails, and
// 3pong fails too. Open is the reverse and fails without its payload.
INSTANTIATE_TEST_SUITE_P(Wire, EngineMalformed,
                         ::testing::Values("", "7", "9", "x", "b4", std::string("\0", 1), "0", "1x", "2x", "3pong",
                                           "5x", "6 "));

// ---- Socket.IO ----

SocketPacket Make(SocketType type, std::string nsp, std::optional<std::uint64_t> id, std::string payload,
                  int attachments = 0) {
  // The fields are filled by position, so a change to their order in SocketPacket has to be
  // followed here.
  return SocketPacket{type, std::move(nsp), id, std::move(payload), attachments};
}

struct SocketCase {
  std::string wire;
  SocketPacket packet;
};

void PrintTo(const SocketCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.wire); }

class SocketRoundTrip : public ::testing::TestWithParam<SocketCase> {};

// Same two independent checks as for Engine.IO, with the attachment count and optional ack id as
// part of the compared packet.
TEST_P(SocketRoundTrip, DecodesAndEncodesBack) {
  const SocketCase& c = GetParam();
  Decoded<SocketPacket> decoded = DecodeSocket(c.wire);
  ASSERT_TRUE(std::holds_alternative<SocketPacket>(decoded)) << std::get<CodecError>(decoded).message;
  EXPECT_EQ(std::get<SocketPacket>(decoded), c.packet);
  EXPECT_EQ(EncodeSocket(c.packet), c.wire);
}

// The order on the wire is type, attachment count with a dash, namespace with a comma, ack id,
// payload. So 62-/a,3[...] is a BinaryAck with 2 attachments, namespace /a and id 3, and 37["ok"]
// is an Ack (3) with id 7. Id 0 in 30[] is a real id, distinct from having none.
INSTANTIATE_TEST_SUITE_P(
    Wire, SocketRoundTrip,
    ::testing::Values(
        SocketCase{"0", Make(SocketType::Connect, "/", {}, "")},
        SocketCase{R"(0{"token":"t"})", Make(SocketType::Connect, "/", {}, R"({"token":"t"})")},
        SocketCase{R"(0/admin,{"sid":"a"})", Make(SocketType::Connect, "/admin", {}, R"({"sid":"a"})")},
        SocketCase{"0/admin,", Make(SocketType::Connect, "/admin", {}, "")},
        SocketCase{"1", Make(SocketType::Disconnect, "/", {}, "")},
        SocketCase{"1/admin,", Make(SocketType::Disconnect, "/admin", {}, "")},
        SocketCase{R"(2["res",{"en":"SPR","data":{}}])", Make(SocketType::Event, "/", {}, R"(["res",{"en":"SPR","data":{}}])")},
        SocketCase{R"(2/admin,7["x"])", Make(SocketType::Event, "/admin", 7, R"(["x"])")},
        SocketCase{R"(37["ok"])", Make(SocketType::Ack, "/", 7, R"(["ok"])")},
        SocketCase{"30[]", Make(SocketType::Ack, "/", 0, "[]")},
        SocketCase{"39007199254740991[]", Make(SocketType::Ack, "/", kMaxAckId, "[]")},
        SocketCase{R"(4{"message":"Not authorized"})", Make(SocketType::ConnectError, "/", {}, R"({"message":"Not authorized"})")},
        SocketCase{R"(4/ns,{"message":"Invalid namespace"})", Make(SocketType::ConnectError, "/ns", {}, R"({"message":"Invalid namespace"})")},
        SocketCase{R"(4"refused")", Make(SocketType::ConnectError, "/", {}, R"("refused")")},
        SocketCase{R"(51-["up",{"_placeholder":true,"num":0}])",
                   Make(SocketType::BinaryEvent, "/", {}, R"(["up",{"_placeholder":true,"num":0}])", 1)},
        SocketCase{R"(62-/a,3[{"_placeholder":true,"num":0},{"_placeholder":true,"num":1}])",
                   Make(SocketType::BinaryAck, "/a", 3, R"([{"_placeholder":true,"num":0},{"_placeholder":true,"num":1}])", 2)},
        // Unicode passes through byte for byte, escaped or not, in names, payloads and namespaces.
        SocketCase{"2[\"h\xc3\xa9\",\"\xe6\x97\xa5\xe6\x9c\xac\xf0\x9f\x98\x80\",\"\\u00e9\\ud83d\\ude00\"]",
                   Make(SocketType::Event, "/", {}, "[\"h\xc3\xa9\",\"\xe6\x97\xa5\xe6\x9c\xac\xf0\x9f\x98\x80\",\"\\u00e9\\ud83d\\ude00\"]")},
        SocketCase{"2/\xc3\xa9,[\"x\"]", Make(SocketType::Event, "/\xc3\xa9", {}, R"(["x"])")},
        // Key order and number spelling are the sender's: the payload text is kept as is.
        SocketCase{R"(2["o",{"z":1,"a":2.50}])", Make(SocketType::Event, "/", {}, R"(["o",{"z":1,"a":2.50}])")}));

TEST(SocketDecode, AcceptsNonCanonicalFormsTheOfficialParserAccepts) {
  // Leading zeros in an ack id, and an explicit root namespace.
  auto leading = DecodeSocket(R"(3007["ok"])");
  ASSERT_TRUE(std::holds_alternative<SocketPacket>(leading));
  // 3007 is type 3 followed by id 007. The encoder would write 37, so this text does not fit the
  // round-trip table.
  EXPECT_EQ(std::get<SocketPacket>(leading).ackId, 7u);
  auto root = DecodeSocket(R"(2/,["x"])");
  ASSERT_TRUE(std::holds_alternative<SocketPacket>(root));
  // The explicit root decodes to the same namespace as leaving it out, which is the form the
  // encoder writes.
  EXPECT_EQ(std::get<SocketPacket>(root).nsp, "/");
}

struct MalformedCase {
  // Shown as the test parameter and in the failure message, as the wire text alone rarely tells
  // which rule it breaks.
  const char* why;
  std::string wire;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.why; }

class SocketMalformed : public ::testing::TestWithParam<MalformedCase> {};

// Asks only for an error with some text; which message a case gets is left open, so wording can
// change without touching the table.
TEST_P(SocketMalformed, IsRejected) {
  Decoded<SocketPacket> decoded = DecodeSocket(GetParam().wire);
  ASSERT_TRUE(std::holds_alternative<CodecError>(decoded)) << GetParam().why << ": " << GetParam().wire;
  EXPECT_FALSE(std::get<CodecError>(decoded).message.empty());
}

// Digits straight after the type are read as an ack id, so 01{} is a Connect with id 1 and 11 a
// Disconnect with id 1. Id 2^53 is one past kMaxAckId. The id 184467440737095516160 is ten times
// 2^64: arithmetic that wrapped at 64 bits would turn it into 0, a valid id. In 511-["x"] the
// attachment count is 11.
INSTANTIATE_TEST_SUITE_P(
    Wire, SocketMalformed,
    ::testing::Values(
        MalformedCase{"empty", ""}, MalformedCase{"unknown type 7", R"(7["x"])"},
        MalformedCase{"unknown type letter", R"(x["x"])"}, MalformedCase{"NUL type", std::string("\0[]", 3)},
        MalformedCase{"namespace without comma", R"(2/admin["x"])"},
        MalformedCase{"namespace without comma at end", "0/admin"},
        MalformedCase{"control character in namespace", "2/a\nb,[\"x\"]"},
        MalformedCase{"non-digit ack id", R"(2abc["x"])"}, MalformedCase{"ack id with sign", R"(3-1["x"])"},
        MalformedCase{"ack id 2^53", "39007199254740992[]"},
        MalformedCase{"ack id beyond uint64", "3184467440737095516160[]"},
        MalformedCase{"ack id far beyond uint64", "399999999999999999999999999999[]"},
        MalformedCase{"ACK without id", R"(3["ok"])"}, MalformedCase{"ACK object", R"(31{"a":1})"},
        MalformedCase{"ACK string", R"(31"a")"}, MalformedCase{"ack id on CONNECT", "01{}"},
        MalformedCase{"ack id on DISCONNECT", "11"}, MalformedCase{"ack id on CONNECT_ERROR", R"(41{"message":"x"})"},
        MalformedCase{"not JSON", "2[\"x\""}, MalformedCase{"trailing garbage", R"(2["x"]])"},
        MalformedCase{"two values", R"(2["x"] ["y"])"}, MalformedCase{"single quotes", "2['x']"},
        MalformedCase{"invalid UTF-8 in JSON string", "2[\"\xc3\x28\"]"},
        MalformedCase{"surrogate escape cut short", R"(2["\ud80"])"},
        MalformedCase{"number with a leading zero", R"(2["x",01])"}, MalformedCase{"number name cut short", "2[1."},
        MalformedCase{"EVENT empty array", "2[]"}, MalformedCase{"EVENT object", R"(2{"a":1})"},
        MalformedCase{"EVENT without payload", "2"}, MalformedCase{"EVENT name a number, then garbage", "2[1x]"},
        MalformedCase{"EVENT null name", "2[null]"}, MalformedCase{"EVENT array name", R"(2[["x"]])"},
        MalformedCase{"EVENT string payload", R"(2"x")"},
        MalformedCase{"reserved connect", R"(2["connect"])"},
        MalformedCase{"reserved connect_error", R"(2["connect_error"])"},
        MalformedCase{"reserved disconnect", R"(2["disconnect","x"])"},
        MalformedCase{"reserved disconnecting", R"(2["disconnecting"])"},
        MalformedCase{"reserved newListener", R"(2["newListener"])"},
        MalformedCase{"reserved removeListener", R"(2["removeListener"])"},
        MalformedCase{"CONNECT array", R"(0["x"])"}, MalformedCase{"CONNECT string", R"(0"x")"},
        MalformedCase{"CONNECT whitespace only", "0 "}, MalformedCase{"DISCONNECT payload", R"(1{})"},
        MalformedCase{"CONNECT_ERROR without payload", "4"}, MalformedCase{"CONNECT_ERROR array", R"(4["x"])"},
        MalformedCase{"CONNECT_ERROR number", "4 5"},
        MalformedCase{"binary without count", R"(5["x"])"}, MalformedCase{"binary without dash", R"(51["x"])"},
        MalformedCase{"binary zero attachments", R"(50-["x"])"},
        MalformedCase{"binary too many attachments", R"(511-["x"])"},
        MalformedCase{"binary huge count", R"(599999999999-["x"])"},
        MalformedCase{"binary count not digits", R"(5a-["x"])"}));

// In 212["x"] the type is 2 and the id 12. An empty namespace is written like the root, as
// nothing. The comma in 0/chat, stays even with no payload after it, because the decoder refuses a
// namespace without one.
TEST(SocketEncode, WritesNamespaceAndIdOnlyWhenPresent) {
  EXPECT_EQ(EncodeSocket(Make(SocketType::Event, "/", 12, R"(["x"])")), R"(212["x"])");
  EXPECT_EQ(EncodeSocket(Make(SocketType::Event, "", {}, R"(["x"])")), R"(2["x"])");
  EXPECT_EQ(EncodeSocket(Make(SocketType::Connect, "/chat", {}, "")), "0/chat,");
}

// The name is plain text and gets quoted and escaped here, while each argument must already be
// JSON text and is inserted untouched. The first argument is a JSON string that itself contains
// JSON; escaping it again would change its value. With no arguments the array holds just the name,
// without a comma.
TEST(EventPayload, EscapesTheNameAndKeepsArgumentTextsAsGiven) {
  EXPECT_EQ(EncodeEventPayload("req", {R"("{\"en\":\"SPR\"}")"}), R"(["req","{\"en\":\"SPR\"}"])");
  EXPECT_EQ(EncodeEventPayload("q\"\n\xc3\xa9", {}), "[\"q\\\"\\n\xc3\xa9\"]");
  EXPECT_EQ(EncodeEventPayload("o", {R"({"z":1,"a":2})", "null", "[1,2]"}), R"(["o",{"z":1,"a":2},null,[1,2]])");
  // What we encode is accepted by our own decoder.
  auto decoded = DecodeSocket(EncodeSocket(Make(SocketType::Event, "/", {}, EncodeEventPayload("o", {"1"}))));
  EXPECT_TRUE(std::holds_alternative<SocketPacket>(decoded));
}

// The match is on the whole name and is case-sensitive, so Connect and connected remain free for
// applications, and so does the empty name.
TEST(ReservedEvents, AreExactlyTheSixNames) {
  for (const char* name : {"connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"})
    EXPECT_TRUE(IsReservedEvent(name)) << name;
  for (const char* name : {"Connect", "connected", "", "message", "req", "res"}) EXPECT_FALSE(IsReservedEvent(name)) << name;
}

// The result is true when there is a problem, so EXPECT_FALSE marks the accepted texts.
TEST(CheckJson, AcceptsOneValueAndRejectsTheRest) {
  EXPECT_FALSE(CheckJson(R"({"a":[1,"b",null,true,1.5e3]})"));
  // Whitespace around the single value is allowed, though empty text is not a value.
  EXPECT_FALSE(CheckJson(" 42 "));
  EXPECT_TRUE(CheckJson(""));
  EXPECT_TRUE(CheckJson("1 2"));
  EXPECT_TRUE(CheckJson("{"));
  // The limit is inclusive: exactly kMaxJsonDepth nested arrays pass, and one more is refused.
  EXPECT_FALSE(CheckJson(std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']')));
  EXPECT_TRUE(CheckJson(std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']')));
}

}  // namespace
}  // namespace sio
