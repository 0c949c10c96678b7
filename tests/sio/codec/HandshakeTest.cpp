/*
 * Checks the encoding and decoding of the JSON that opens an Engine.IO session. One test fixes the
 * exact text and the round trip, one shows what the decoder tolerates, and a parameterized suite
 * lists what it must reject. Decoding returns a variant of Handshake or CodecError, so the tests
 * look at which alternative it holds.
 */
#include "sio/codec/Handshake.hpp"

#include <gtest/gtest.h>

namespace sio {
namespace {

TEST(Handshake, EncodesInTheOfficialKeyOrderAndDecodesBack) {
  Handshake h{"x", {}, std::chrono::milliseconds(25000), std::chrono::milliseconds(20000), 1000000};
  const std::string text = EncodeHandshake(h);
  EXPECT_EQ(text, R"({"sid":"x","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})");
  auto decoded = DecodeHandshake(text);
  // The streamed message is evaluated only when the assertion fails. At that point the variant
  // holds the error, so std::get does not throw.
  ASSERT_TRUE(std::holds_alternative<Handshake>(decoded)) << std::get<CodecError>(decoded).message;
  EXPECT_EQ(std::get<Handshake>(decoded), h);
}

TEST(Handshake, ToleratesMissingMaxPayloadAndUnknownKeys) {
  auto decoded = DecodeHandshake(R"({"pingTimeout":400,"sid":"abc","extra":{"k":1},"pingInterval":200,"upgrades":["polling"]})");
  ASSERT_TRUE(std::holds_alternative<Handshake>(decoded)) << std::get<CodecError>(decoded).message;
  const Handshake& h = std::get<Handshake>(decoded);
  EXPECT_EQ(h.sid, "abc");
  EXPECT_EQ(h.pingInterval.count(), 200);
  EXPECT_EQ(h.pingTimeout.count(), 400);
  // A missing maxPayload decodes to 0, so 0 means that the server announced no limit.
  EXPECT_EQ(h.maxPayload, 0u);
  EXPECT_EQ(h.upgrades, std::vector<std::string>{"polling"});
}

class HandshakeMalformed : public ::testing::TestWithParam<std::string> {};

TEST_P(HandshakeMalformed, IsRejected) {
  EXPECT_TRUE(std::holds_alternative<CodecError>(DecodeHandshake(GetParam()))) << GetParam();
}

// Most cases differ from a valid handshake in one field, so a rejection points at that field's
// rule. Both ping values are required, and the interval must be a positive whole number.
// 99999999999999 would fit in 64 bits but is still refused, so there is also an upper bound.
// maxPayload and upgrades may be missing, but when present they must have the right type and
// range.
INSTANTIATE_TEST_SUITE_P(
    Data, HandshakeMalformed,
    ::testing::Values("", "{", "[]", R"("sid")", R"({"pingInterval":1,"pingTimeout":1})",
                      R"({"sid":"","pingInterval":1,"pingTimeout":1})", R"({"sid":5,"pingInterval":1,"pingTimeout":1})",
                      R"({"sid":"x","pingTimeout":1})", R"({"sid":"x","pingInterval":0,"pingTimeout":1})",
                      R"({"sid":"x","pingInterval":-5,"pingTimeout":1})", R"({"sid":"x","pingInterval":1.5,"pingTimeout":1})",
                      R"({"sid":"x","pingInterval":"25000","pingTimeout":1})",
                      R"({"sid":"x","pingInterval":99999999999999,"pingTimeout":1})",
                      R"({"sid":"x","pingInterval":1,"pingTimeout":1,"maxPayload":-1})",
                      R"({"sid":"x","pingInterval":1,"pingTimeout":1,"upgrades":"websocket"})",
                      R"({"sid":"x","pingInterval":1,"pingTimeout":1,"upgrades":[1]})"));

}  // namespace
}  // namespace sio
