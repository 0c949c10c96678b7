/*
 * Covers the signed ad callback from its text to the coins it pays. User and event are joined into
 * one text and signed, CheckAdCallback judges the parameters and the signature, and the outcome is
 * mapped to an HTTP status. The flow test at the end chains these steps with the store's
 * CreditVideo, which is reached only after a good check.
 */
#include <gtest/gtest.h>

#include "StoreFixture.hpp"
#include "server/services/AdCallback.hpp"

namespace server::test {
namespace {

constexpr std::string_view kSecret = "ad-secret-for-tests";

TEST(AdCallbackTest, SignatureIsHmacSha256OfTheExactText) {
  EXPECT_EQ(AdCallbackText("17", "ev-1"), "user=17&event=ev-1");
  // HMAC-SHA256 under the key "key" of the text "user=u&event=e", computed independently.
  EXPECT_EQ(SignAdCallback("key", "u", "e"), "122982b696eba6caece3bf9f4cd7b3ea96558a5f49136822a680cdafe5473c85");
  EXPECT_NE(SignAdCallback("key", "u", "f"), SignAdCallback("key", "u", "e"));
}

// Each row departs from one good call. Parameters of the wrong form give 400, while well-formed
// ones whose signature does not match give 403.
TEST(AdCallbackTest, Checks) {
  const std::string good = SignAdCallback(kSecret, "17", "ev-1");
  std::string upper = good;
  for (char& c : upper) {
    // The cast to unsigned char is needed because std::toupper is undefined for negative values
    // other than EOF. The result spells the same digest, yet is refused as malformed: only
    // lower-case hex counts.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  std::string flipped = good;
  // Swapping in another hex digit keeps the length and alphabet valid, so the case gets past the
  // form check and fails on the signature itself.
  flipped[10] = flipped[10] == '0' ? '1' : '0';
  struct Case {
    std::string secret, user, event, sig;
    AdCallbackCheck expected;
    int status;
  };
  const Case cases[] = {
      {std::string(kSecret), "17", "ev-1", good, AdCallbackCheck::Good, 200},
      {std::string(kSecret), "17", "ev-2", good, AdCallbackCheck::BadSignature, 403},   // other event
      {std::string(kSecret), "18", "ev-1", good, AdCallbackCheck::BadSignature, 403},   // other user
      {"other-secret", "17", "ev-1", good, AdCallbackCheck::BadSignature, 403},
      {std::string(kSecret), "17", "ev-1", flipped, AdCallbackCheck::BadSignature, 403},
      {"", "17", "ev-1", SignAdCallback("", "17", "ev-1"), AdCallbackCheck::BadSignature, 403},  // no secret set
      {std::string(kSecret), "17", "ev-1", upper, AdCallbackCheck::BadParameters, 400},
      {std::string(kSecret), "17", "ev-1", good.substr(1), AdCallbackCheck::BadParameters, 400},
      {std::string(kSecret), "17", "ev-1", "", AdCallbackCheck::BadParameters, 400},
      {std::string(kSecret), "", "ev-1", good, AdCallbackCheck::BadParameters, 400},
      {std::string(kSecret), "17", "ev 1", good, AdCallbackCheck::BadParameters, 400},
      {std::string(kSecret), "17&event=x", "ev-1", good, AdCallbackCheck::BadParameters, 400},
      {std::string(kSecret), "17", std::string(65, 'e'), good, AdCallbackCheck::BadParameters, 400},
  };
  for (const Case& c : cases) {
    const AdCallbackCheck check = CheckAdCallback(c.secret, c.user, c.event, c.sig);
    EXPECT_EQ(check, c.expected) << c.user << " " << c.event << " " << c.sig;
    EXPECT_EQ(AdCallbackHttpStatus(check), c.status);
  }
}

class AdCallbackFlowTest : public StoreContract {};

// The whole callback: verify, then credit once per event id.
TEST_P(AdCallbackFlowTest, GoodBadAndReplayed) {
  const User ann = Guest("dev-ann");
  const std::string user = AccountIdText(ann.id);
  const auto callback = [&](const std::string& event, const std::string& sig) {
    const AdCallbackCheck check = CheckAdCallback(kSecret, user, event, sig);
    if (check != AdCallbackCheck::Good) {
      return AdCallbackHttpStatus(check);
    }
    // Dereferencing the parsed id is sound because user came from AccountIdText.
    return AdCallbackHttpStatus(store_->CreditVideo(*ParseAccountId(user), event).status);
  };
  EXPECT_EQ(callback("ev-1", SignAdCallback(kSecret, user, "ev-1")), 200);
  EXPECT_EQ(callback("ev-1", SignAdCallback(kSecret, user, "ev-1")), 200);  // replay: harmless
  // One credit of 50 on top of the starting 5000, although the callback ran twice.
  EXPECT_EQ(Coins(ann.id), 5050);
  EXPECT_EQ(callback("ev-2", SignAdCallback("wrong", user, "ev-2")), 403);
  EXPECT_EQ(Coins(ann.id), 5050);
  // Four more credits bring the day's total to five: 5050 + 4 * 50 = 5250. The refused ev-2 did
  // not use up a credit, or ev-6 would already fail.
  for (int i = 3; i <= 6; ++i) {
    const std::string event = "ev-" + std::to_string(i);
    EXPECT_EQ(callback(event, SignAdCallback(kSecret, user, event)), 200);
  }
  // The signature is good, but this would be a sixth credit, so the answer is 409 and the balance
  // stays at 5250.
  EXPECT_EQ(callback("ev-7", SignAdCallback(kSecret, user, "ev-7")), 409);
  EXPECT_EQ(Coins(ann.id), 5250);
  // The calls above never end in these two outcomes, so their mapping is checked directly.
  EXPECT_EQ(AdCallbackHttpStatus(VideoCreditStatus::UnknownUser), 400);
  EXPECT_EQ(AdCallbackHttpStatus(VideoCreditStatus::Failed), 503);
}

SOS_STORE_CONTRACT(AdCallbackFlowTest);

}  // namespace
}  // namespace server::test
