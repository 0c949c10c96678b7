#include "OnlineE2eWorld.hpp"

#include <csignal>
#include <fstream>
#include <regex>

namespace e2e {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

}  // namespace

void OnlineE2eWorld::SetUp() {
  // Short clocks: two time-outs lose, the robot steps in after a second. The lead-in stays the
  // game's own (5.5 s): the match screen must not start under the match panel.
  Json config = {{"turnSeconds", turnSeconds},
                 {"robotWaitSeconds", robotWaitSeconds},
                 {"rejoinSeconds", rejoinSeconds},
                 {"robotPauseSeconds", {0.05, 0.1}},
                 {"startCoins", HouseRules::kStartCoins},
                 {"rooms", {HouseRules::kBet, 500, 1000}},
                 {"rakePercent", 10},
                 {"videoCoins", HouseRules::kVideoCoins},
                 {"adSecret", "e2e-ad-secret"},
                 // Every player here is a new guest from 127.0.0.1.
                 {"newAccountsPerAddress", 1000000}};
  std::ofstream(root_.Path() / "config.json") << config.dump(2) << "\n";
  ASSERT_NO_FATAL_FAILURE(StartServer());
}

void OnlineE2eWorld::StartServer(std::uint16_t port) {
  server::contract::ServerProcess::Options options;
  options.data = root_.Path() / "server";
  options.config = root_.Path() / "config.json";
  options.logFile = root_.Path() / "server.log";
  if (port != 0) options.extraArgs = {"--port", std::to_string(port)};
  server_.reset();
  server_ = std::make_unique<server::contract::ServerProcess>(options);
  ASSERT_TRUE(server_->WaitReady(20s)) << server_->Error();
}

void OnlineE2eWorld::KillServer() {
  server_->Signal(SIGKILL);
  server_->Wait(5s);
}

std::unique_ptr<DriveClient> OnlineE2eWorld::NewClient(const std::string& name, const std::vector<std::string>& extraArgs) {
  return std::make_unique<DriveClient>(Url(), root_.Path() / ("client-" + name), nextSeed_++, extraArgs);
}

std::int64_t OnlineE2eWorld::SignInAsGuest(DriveClient& client) {
  // The launch screen and the opening of the connection run on the game's own clock: `advance`
  // skips them (frames take real time only while the network is busy); the server's answers
  // are waited for.
  client.Send("advance 3");
  EXPECT_TRUE(client.TapWhenShown("LoginCanvas/LoginPanel/GuestButton"));
  EXPECT_TRUE(client.TapWhenShown("LoginCanvas/ProfileEditPanel/SafeArea/SaveButton"));
  client.Send("advance 3");
  std::int64_t bonus = -1;
  if (client.Wait("DailyBonusCanvas/DBPanel", 15)) {
    client.Send("advance 1");
    bonus = std::stoll("0" + client.Text("DailyBonusCanvas/DBPanel/Bg/CoinText"));
    client.Ok("tap DailyBonusCanvas/DBPanel/Bg/GetIt");
    client.Send("advance 2");
  } else {
    ADD_FAILURE() << "no daily bonus at the first sign-in";
  }
  // The first start offers sharing or a rating over the home screen.
  for (const char* offer : {"MainCanvas/iOSSharePanel", "MainCanvas/RateUsPanel"}) {
    if (client.Shown(offer)) client.Ok(std::string("tap ") + offer + "/Bg/CloseButton");
  }
  EXPECT_TRUE(client.Wait("MainCanvas/HomePanel", 10));
  userIds_.push_back(NewestUserId());
  return bonus;
}

std::string OnlineE2eWorld::NewestUserId() {
  // The server's log names each new account as it signs in.
  static const std::regex kNew("sign-in: user ([0-9]+) \\(Guest, new account\\)");
  const std::string log = server_->Log();
  std::string id;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), kNew); it != std::sregex_iterator(); ++it) id = (*it)[1];
  EXPECT_FALSE(id.empty()) << "no new account in the server's log";
  return id;
}

void OnlineE2eWorld::EnterRoom(DriveClient& client) {
  ASSERT_TRUE(client.TapWhenShown(kHome + "OnlineButton"));
  ASSERT_TRUE(client.Wait("MainCanvas/ColorSelectionPanel", 15));
  client.Send("advance 1");
  client.Ok("tap " + kColours + "ToggleGroup/Green");
  client.Ok("tap " + kColours + "ConfirmButton");
  ASSERT_TRUE(client.TapWhenShown(kRooms + "Room100"));
  ASSERT_TRUE(client.Wait("MainCanvas/MatchDetailsPanel", 10));
}

void OnlineE2eWorld::OpenRooms(DriveClient& client) {
  ASSERT_TRUE(client.TapWhenShown(kHome + "OnlineButton"));
  ASSERT_TRUE(client.Wait("MainCanvas/ColorSelectionPanel", 15));
  client.Send("advance 1");
  client.Ok("tap " + kColours + "ConfirmButton");
  ASSERT_TRUE(client.Wait("MainCanvas/SelectRoomPanel", 5));
}

std::string OnlineE2eWorld::OpenFriendTable(DriveClient& client) {
  OpenRooms(client);
  if (::testing::Test::HasFatalFailure()) return "";
  client.Ok("tap " + kRooms + "FriendButton");
  client.Ok("tap " + kFriendBet + "Bet100");
  if (!client.Wait("MainCanvas/FriendCodePanel", 10)) return "";
  return client.Text(kFriendCode + "CodeBox/Code");
}

void OnlineE2eWorld::TypeFriendCode(DriveClient& client, const std::string& code) {
  client.Ok("tap " + kEnterCode + "CodeField");
  client.Ok("key backspace 12");
  client.Ok("type " + code);
  client.Ok("tap " + kEnterCode + "JoinButton");
}

std::int64_t OnlineE2eWorld::HomeCoins(DriveClient& client) {
  const std::string text = client.Text(kHome + "UserCoins");
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoll(text);
}

std::pair<int, std::string> OnlineE2eWorld::Admin(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {server::contract::ServerProgram(), "admin", "--data",
                                   (root_.Path() / "server").string(), "--admin-port",
                                   std::to_string(server_->AdminPort())};
  argv.insert(argv.end(), args.begin(), args.end());
  return server::contract::RunToEnd(argv, 10s);
}

Json OnlineE2eWorld::LedgerUser(const std::string& id) {
  const auto [code, out] = Admin({"user", id});
  EXPECT_EQ(code, 0) << out;
  Json answer = Json::parse(out, nullptr, false);
  if (answer.is_discarded() || !answer.contains("user")) {
    ADD_FAILURE() << "admin user " << id << ": " << out;
    return Json::object();
  }
  return answer;
}

std::int64_t OnlineE2eWorld::LedgerCoins(const std::string& id) {
  const Json user = LedgerUser(id);
  return user.contains("user") ? user["user"].value("coins", std::int64_t{-1}) : -1;
}

void OnlineE2eWorld::ExpectLedgerConsistent() {
  const auto [code, out] = Admin({"check"});
  EXPECT_EQ(code, 0) << out;
}

void TwoGuestsWorld::SetUp() {
  ASSERT_NO_FATAL_FAILURE(OnlineE2eWorld::SetUp());
  a = NewClient("a");
  ASSERT_EQ(SignInAsGuest(*a), HouseRules::kFirstBonus);
  b = NewClient("b");
  ASSERT_EQ(SignInAsGuest(*b), HouseRules::kFirstBonus);
  ASSERT_EQ(userIds_.size(), 2u);
  ASSERT_NE(userIds_[0], userIds_[1]) << "two installations are two guests";
}

}  // namespace e2e

namespace e2e {
namespace {

constexpr int kBoardSide = 7;  // the rooms' board

std::string CellPath(int x, int y) { return "Board/Cell[" + std::to_string(x) + "," + std::to_string(y) + "]"; }

// The match driver's state as the game shows it.
nlohmann::json Driver(DriveClient& client) {
  const nlohmann::json answer = client.Send("get GameController");
  if (!answer.value("ok", false) || !answer["components"].contains("PlayingController")) return nlohmann::json::object();
  return answer["components"]["PlayingController"];
}

// The local player's turn ring runs: the server has started their turn ("TST"). On their turn the
// seat that has it is theirs: green after the lobby's colour, either in a match come back to.
bool MyTurnRunning(DriveClient& client) {
  const bool red = Driver(client).value("currentPlayer", "") == "PlayerOne";
  const nlohmann::json ring = client.Send("get " + kOnline + (red ? "MRedDisplay/RedAnim" : "MGreenDisplay/GreenAnim"));
  if (!ring.value("ok", false) || !ring["components"].contains("Timer")) return false;
  return ring["components"]["Timer"].value("timeLeft", 0.0) > 0.0;
}

}  // namespace

bool OnlineE2eWorld::WaitForBoard(DriveClient& client) {
  // The pairing comes from the server; the lead-in that follows ("GST": the coin flight, then
  // the match screen under a waiting panel) runs on the game's clock. The letter selector and the
  // board come with its end, when the match panel has gone.
  if (!client.Wait(kMatch + "EmptyBox", 30)) return false;
  client.Send("advance 6");
  return client.Wait("MainCanvas/MultiplayerPlayingScreenBg", 5) && client.Wait("SelectionBox", 5) &&
         client.Wait(CellPath(0, 0), 5);
}

std::vector<std::string> OnlineE2eWorld::Board(DriveClient& client) {
  std::vector<std::string> cells;
  for (int y = 0; y < kBoardSide; ++y)
    for (int x = 0; x < kBoardSide; ++x) {
      const nlohmann::json answer = client.Send("get " + CellPath(x, y));
      cells.push_back(answer.value("ok", false) ? answer["components"]["Cell"].value("celltype", "?") : "?");
    }
  return cells;
}

bool OnlineE2eWorld::MyTurn(DriveClient& client) { return Driver(client).value("isMyTurn", false); }

void OnlineE2eWorld::TapCell(DriveClient& client, int x, int y, const std::string& letter) {
  client.Send(letter == "O" ? "tap #O_Selector" : "tap #S_Selector");
  client.Send("tap " + CellPath(x, y));
}

bool OnlineE2eWorld::StepUntil(const std::vector<DriveClient*>& clients, const std::function<bool()>& done,
                               double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    for (DriveClient* client : clients) client->Send("wait #no-such-tag-anywhere 0.03");
  }
  return true;
}

void OnlineE2eWorld::BothMove(DriveClient& a, DriveClient& b) {
  DriveClient* mover = MyTurn(a) ? &a : &b;
  DriveClient* other = mover == &a ? &b : &a;
  const std::vector<DriveClient*> both{&a, &b};
  TapCell(*mover, 0, 0, "O");
  ASSERT_TRUE(StepUntil(both, [&] { return MyTurn(*other); }, 15)) << "the first move was not played";
  TapCell(*other, 6, 6, "O");
  ASSERT_TRUE(StepUntil(both, [&] { return MyTurn(*mover); }, 15)) << "the second move was not played";
}

bool OnlineE2eWorld::PlayToResults(const std::vector<DriveClient*>& players, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::vector<bool> done(players.size(), false);
  int cursor = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    bool all = true;
    for (std::size_t i = 0; i < players.size(); ++i) {
      DriveClient& player = *players[i];
      if (!done[i]) done[i] = player.Shown(kResult);
      if (done[i]) continue;
      all = false;
      const nlohmann::json driver = Driver(player);
      if (driver.value("isMyTurn", false) && !driver.value("isGameOver", false) && MyTurnRunning(player)) {
        // The players share one board, filled from its first cell on: the first empty cell is
        // never before the last one taken.
        for (; cursor < kBoardSide * kBoardSide; ++cursor) {
          const std::string path = CellPath(cursor % kBoardSide, cursor / kBoardSide);
          const nlohmann::json answer = player.Send("get " + path);
          if (answer.value("ok", false) && answer.value("tag", "") == "EmptyCell") {
            // A letter first, as a player picks one: S O S along the rows, so lines are scored.
            player.Send(cursor % 3 == 1 ? "tap #O_Selector" : "tap #S_Selector");
            player.Send("tap " + path);
            // One tap a move: the letter lands with the server's answer.
            for (int step = 0; step < 60 && player.Send("get " + path).value("tag", "") == "EmptyCell"; ++step)
              player.Send("wait #no-such-tag-anywhere 0.03");
            break;
          }
        }
      }
      // A short real-time step: the server's messages arrive and the game acts on them.
      player.Send("wait #no-such-tag-anywhere 0.03");
    }
    if (all) return true;
  }
  return false;
}

}  // namespace e2e
