#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DriveClient.hpp"
#include "ServerProcess.hpp"
#include "TempDir.hpp"

namespace e2e {

inline const std::string kHome = "MainCanvas/HomePanel/SafeArea/";
inline const std::string kColours = "MainCanvas/ColorSelectionPanel/BG/";
inline const std::string kRooms = "MainCanvas/SelectRoomPanel/Bg/";
inline const std::string kMatch = "MainCanvas/MatchDetailsPanel/MatchPanel/";
inline const std::string kOnline = "MainCanvas/MultiplayerPlayingScreenBg/SafeArea/";
inline const std::string kResult = "GameOverCanvas/MultiplayerGameOverPanel";
inline const std::string kWin = kResult + "/WinPanel/";
inline const std::string kLostPanel = "InternetConnectionCanvas/InternetConPanel";
inline const std::string kFriendBet = "MainCanvas/FriendBetPanel/Bg/";
inline const std::string kFriendCode = "MainCanvas/FriendCodePanel/Bg/";
inline const std::string kEnterCode = "MainCanvas/EnterCodePanel/Bg/";

// The house rules of the suite: short clocks so that a match against the robot or a time-out takes
// seconds, a known start balance and a known ad secret.
struct HouseRules {
  static constexpr std::int64_t kStartCoins = 5000;
  static constexpr std::int64_t kBet = 100;
  static constexpr std::int64_t kWinCoins = 180;  // the pot of two bets less the house's 10 %
  static constexpr std::int64_t kVideoCoins = 50;
  static constexpr std::int64_t kFirstBonus = 100;  // day one of the bonus series, at the first sign-in
};

// A fixture with one real `sos-server` (fresh data folder, short clocks) and as many headless
// clients as the test asks for, each with a data folder (so a device identifier) of its own.
// Everything lives in one temporary folder that goes with the test.
class OnlineE2eWorld : public ::testing::Test {
 protected:
  void SetUp() override;

  // Starts the server on `port` (0: any free one) over the same data folder as before.
  void StartServer(std::uint16_t port = 0);
  void KillServer();
  std::string Url() const { return server_->Url(); }
  std::uint16_t Port() const { return server_->Port(); }

  // A new player's game; `name` picks its data folder (a second call with the same name is the
  // same installation).
  std::unique_ptr<DriveClient> NewClient(const std::string& name, const std::vector<std::string>& extraArgs = {});

  // A fresh guest's first start, to the home screen: the guest button, the daily bonus taken (the
  // bonus it showed, or -1), the share or rating offer closed. Leaves the client at home.
  std::int64_t SignInAsGuest(DriveClient& client);
  // Plays every client in `players` whose turn it is (the first empty cell, the preselected
  // letter) until each shows its result panel, or `seconds` of real time have passed.
  bool PlayToResults(const std::vector<DriveClient*>& players, double seconds);
  // Steps `client` until the lead-in is over: the match screen up, its board laid out.
  bool WaitForBoard(DriveClient& client);
  // Every cell's letter ("" when empty), row by row.
  static std::vector<std::string> Board(DriveClient& client);
  // The match driver lets the local player write now ("isMyTurn").
  static bool MyTurn(DriveClient& client);
  // Picks `letter` ("S" or "O") and taps the cell, as a player does.
  static void TapCell(DriveClient& client, int x, int y, const std::string& letter);
  // Each of the two paired players writes an O (the first mover right as its board opens), so
  // that the match counts: one that ends before both players moved is void.
  static void BothMove(DriveClient& a, DriveClient& b);
  // Steps every client in real time until `done` holds or `seconds` have passed.
  static bool StepUntil(const std::vector<DriveClient*>& clients, const std::function<bool()>& done, double seconds);

  // Home → Online → Green → Confirm → the 100 room: the match panel seeks an opponent.
  void EnterRoom(DriveClient& client);
  // Home → Online → Confirm: the room panel, where a private table starts.
  static void OpenRooms(DriveClient& client);
  // From home, a private table for the 100 room: "Play a friend", the bet, and the code read off
  // the code panel ("" when none showed).
  static std::string OpenFriendTable(DriveClient& client);
  // On the Enter-code panel: the field gets `code` as a player types it, then "Join".
  static void TypeFriendCode(DriveClient& client, const std::string& code);
  // The newest guest account the server made (its log names each as it signs in for the
  // first time): how a test learns the id of the guest it just signed in.
  std::string NewestUserId();
  // The home screen's balance as a number (-1 when it is not one).
  static std::int64_t HomeCoins(DriveClient& client);

  // `sos-server admin … ARGS` against the running server: {exit code, standard output}.
  std::pair<int, std::string> Admin(const std::vector<std::string>& args);
  // The ledger's view of one account (`admin user ID`), parsed.
  nlohmann::json LedgerUser(const std::string& id);
  std::int64_t LedgerCoins(const std::string& id);
  // `admin check` passes: every balance equals its ledger sum.
  void ExpectLedgerConsistent();

  // Seconds before the robot takes the empty seat; a test that pairs two players sets it longer
  // in its constructor.
  double robotWaitSeconds = 1;
  // The length of a turn: short enough for a time-out loss to take seconds, long enough for a
  // scripted player to answer.
  double turnSeconds = 3;
  // How long a dropped player's seat is kept for them to sign in again (0: a drop loses at once).
  double rejoinSeconds = 0;
  // The accounts signed in by SignInAsGuest, in order.
  std::vector<std::string> userIds_;

  server::contract::TempDir root_;
  std::unique_ptr<server::contract::ServerProcess> server_;
  int nextSeed_ = 1;
};

// Two players on two installations of the game (two data folders, so two device identifiers and
// two guest accounts), both signed in at home. No robot takes a seat: the two find each other in
// a room.
class TwoGuestsWorld : public OnlineE2eWorld {
 protected:
  TwoGuestsWorld() { robotWaitSeconds = 60; }
  void SetUp() override;

  std::unique_ptr<DriveClient> a;
  std::unique_ptr<DriveClient> b;
};

}  // namespace e2e
