// The login screen's social button: with a provider it signs the user in and goes home as a
// social user; where the platform has none, the button is not offered at all.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/profile/PlayerData.hpp"
#include "game/profile/PrefKeys.hpp"
#include "platform/social/SocialSignIn.hpp"
#include "support/game/NetWorld.hpp"

namespace {

using gametest::NetWorld;
using platform::social::SignInResult;
using platform::social::SocialAccount;
using platform::social::StandInSignInProvider;

// Runs the login screen with and without a sign-in provider. A provider is installed through
// beforeLaunch, so it is there when the game starts and the button's visibility is settled. A tap
// leaves a request pending until the test calls Answer, and the outcome is then read from
// PlayerData, the preferences, the screens and the server's requests.
constexpr const char* kButton = "LoginCanvas/LoginPanel/FBButton";

TEST(SocialSignInTest, WithoutAProviderTheSocialButtonsAreHidden) {
  NetWorld world;
  world.Start();
  EXPECT_TRUE(world.Shown("LoginCanvas/LoginPanel"));
  EXPECT_FALSE(world.Shown(kButton));
  EXPECT_FALSE(world.Shown("LoginCanvas/ProfileEditPanel/SafeArea/FBButton"));
}

TEST(SocialSignInTest, ASignedInAccountFillsTheSocialProfileAndSignsIn) {
  NetWorld world;
  auto provider = std::make_shared<StandInSignInProvider>();
  // The lambda holds its own shared pointer, so the test and the game use the same provider and
  // the test can answer the request the game made.
  world.beforeLaunch = [provider] { platform::social::SocialSignIn::Install(provider); };
  world.Start();
  ASSERT_TRUE(world.Shown(kButton));
  world.Tap(kButton);
  ASSERT_TRUE(provider->Pending());

  provider->Answer(SignInResult{SocialAccount{"token-secret", "bea@example.org", "female", "fb-77", "Bea",
                                              "https://graph.facebook.com/fb-77/picture"},
                                {}});
  world.Step();
  EXPECT_EQ(game::PlayerData::ultType, "FB");
  EXPECT_EQ(game::PlayerData::userName, "Bea");
  // For a social user ppID holds the picture's address, not a short number.
  EXPECT_EQ(game::PlayerData::ppID, "https://graph.facebook.com/fb-77/picture");
  EXPECT_EQ(game::PlayerData::at, "token-secret");
  EXPECT_EQ(game::PlayerData::email, "bea@example.org");
  EXPECT_EQ(game::PlayerData::gender, "female");
  EXPECT_EQ(game::PlayerData::fId, "fb-77");
  EXPECT_EQ(world.Prefs().GetString(game::PrefKeys::kUserLoginType), "FB");
  EXPECT_FALSE(world.Shown("LoginCanvas/LoginPanel"));
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  ASSERT_TRUE(world.WaitForRequests(1)) << "the social user is signed in";
  EXPECT_EQ(world.server.Events().front(), "VC");
  // The token is kept in PlayerData, but no captured line may contain it.
  for (const auto& line : world.lines) EXPECT_EQ(line.text.find("token-secret"), std::string::npos) << line.text;
}

TEST(SocialSignInTest, AFailedSignInLeavesTheGuestProfileAlone) {
  NetWorld world;
  auto provider = std::make_shared<StandInSignInProvider>();
  world.beforeLaunch = [provider] { platform::social::SocialSignIn::Install(provider); };
  world.Start();
  // Remembered before the tap, so the comparison does not depend on which name the guest was
  // given.
  const std::string guestName = game::PlayerData::userName;
  world.Tap(kButton);
  provider->Answer(SignInResult{std::nullopt, "cancelled"});
  // A full second gives delayed effects time to show before the profile and the empty request list
  // are checked.
  world.Advance(1);
  EXPECT_EQ(game::PlayerData::ultType, "Guest");
  EXPECT_EQ(game::PlayerData::userName, guestName);
  EXPECT_TRUE(game::PlayerData::at.empty());
  EXPECT_TRUE(world.Shown("LoginCanvas/LoginPanel"));
  EXPECT_TRUE(world.server.Requests().empty());
}

}  // namespace
