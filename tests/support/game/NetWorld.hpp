#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/shell/GameController.hpp"
#include "platform/net/NetLoop.hpp"
#include "support/game/GameWorld.hpp"

namespace gametest {

// The whole game with its scripted server, for the network manager's flows. Debug lines are
// collected too, since what a dropped message or a failed check leaves behind is a debug line.
class NetWorld : public GameWorld {
 public:
  static constexpr std::string_view kLostPanel = "InternetConnectionCanvas/InternetConPanel";
  static constexpr std::string_view kSignInPanel = "InternetConnectionCanvas/SPInternetConPanel";
  static constexpr std::string_view kReConnect = "InternetConnectionCanvas/InternetConPanel/Bg/ReConnect";

  // Through the launch screen to the login screen of a first run; nothing connects yet.
  void Start() {
    LaunchToFirstScreen();
    engine::Log::SetVerbose(true);
  }

  game::NetworkManager& Net() {
    game::NetworkManager* net = game::NetworkManager::instance.Get();
    EXPECT_NE(net, nullptr);
    return *net;
  }

  // Frames until `done` holds, at most `seconds` of game time. The frames take real time (the
  // test holds a busy token), so the server's doings can arrive meanwhile.
  bool WaitFor(const std::function<bool()>& done, double seconds = 10.0) {
    const platform::NetLoop::Busy waiting;
    return AdvanceUntil(done, seconds);
  }
  bool WaitForRequests(std::size_t count, double seconds = 10.0) {
    return WaitFor([&] { return server.Requests().size() >= count; }, seconds);
  }

  // Opens the connection the way the reconnect button does, without a next step, and waits until
  // it is usable.
  void Connect() {
    Net().StartConnectPlayer("");
    ASSERT_TRUE(WaitFor([&] { return Net().IsUsable(); })) << "the scripted server did not accept the connection";
  }

  // A first-run guest through the login screen: save starts the sign-in, which opens the
  // connection and sends "VC".
  void SignInAsGuest() {
    Start();
    Tap("LoginCanvas/LoginPanel/GuestButton");
    Tap("LoginCanvas/ProfileEditPanel/SafeArea/SaveButton");
    ASSERT_TRUE(WaitForRequests(1)) << "no \"VC\" after signing in";
    ASSERT_TRUE(WaitFor([&] { return Net().IsUsable(); }));
  }

  // The social profile a sign-in provider would leave behind.
  static void SocialProfile(std::string token = "token-1", std::string picture = "https://pics.example/u/9.jpg") {
    game::PlayerData::ultType = "FB";
    game::PlayerData::userName = "Bea";
    game::PlayerData::email = "bea@example.org";
    game::PlayerData::gender = "female";
    game::PlayerData::fId = "fb-77";
    game::PlayerData::at = std::move(token);
    game::PlayerData::ppID = std::move(picture);
  }

  std::vector<std::string> RequestTexts() {
    std::vector<std::string> texts;
    for (const auto& request : server.Requests()) texts.push_back(request.text);
    return texts;
  }
};

}  // namespace gametest
