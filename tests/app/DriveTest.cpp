#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/ChildProcess.hpp"
#include "support/ScriptedServer.hpp"
#include "support/TempDir.hpp"

namespace {

using Json = nlohmann::json;
using sos::test::ChildProcess;

// Far beyond any answer or exit: only a hung program runs into it.
constexpr std::chrono::milliseconds kGameDeadline{60000};

std::vector<std::string> GameArgs(const std::filesystem::path& dataDir, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {SOS_BINARY, "--headless", "--drive", "--data-dir", dataDir.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// One `sos --headless --drive` process: commands go to its standard input, one JSON answer per
// line comes back on its standard output. Its standard error is dropped.
class Game {
 public:
  explicit Game(const std::filesystem::path& dataDir, const std::vector<std::string>& extra = {})
      : process_(GameArgs(dataDir, extra), ChildProcess::Stderr::kDiscarded) {}
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  // A game not finished by the test ends on its own too: the end of input ends the program.
  ~Game() { Finish(); }

  // Sends one command and reads its answer.
  Json Send(const std::string& command) {
    process_.Write(command + "\n");
    const std::string line = process_.ReadLine(kGameDeadline).value_or("");
    EXPECT_FALSE(line.empty()) << "no answer to " << command;
    return line.empty() ? Json{{"ok", false}, {"error", "no answer"}} : Json::parse(line);
  }
  Json Ok(const std::string& command) {
    Json answer = Send(command);
    EXPECT_TRUE(answer["ok"].get<bool>()) << command << " -> " << answer.dump();
    return answer;
  }
  // Closes standard input and waits for the exit status.
  int Finish() {
    process_.CloseStdin();
    return process_.Wait(kGameDeadline).value_or(-1);
  }

 private:
  ChildProcess process_;
};

class DriveTest : public ::testing::Test {
 protected:
  // The game makes its data folder itself: it does not exist before the test runs the game.
  void SetUp() override { dataDir = scratch.Path() / "data"; }
  // The game's server for the test: answers reachability checks, records requests.
  std::vector<std::string> WithServer(std::vector<std::string> extra = {}) {
    extra.push_back("--server");
    extra.push_back(server.Url());
    return extra;
  }
  sos::test::TempDir scratch{"sos-drive-test"};
  std::filesystem::path dataDir;
  sos::test::ScriptedServer server;
};

TEST_F(DriveTest, AWholeLocalMatchIsPlayedThroughTheDriver) {
  Game game(dataDir, WithServer({"--seed", "7"}));
  EXPECT_TRUE(game.Ok("get LaunchCanvas")["active"].get<bool>());
  game.Ok("advance 3.2");
  EXPECT_FALSE(game.Ok("get LaunchCanvas")["active"].get<bool>());
  EXPECT_TRUE(game.Ok("get LoginCanvas/LoginPanel")["active"].get<bool>());
  const Json prefs = game.Ok("prefs")["prefs"];
  EXPECT_EQ(prefs["userlogintype"], "Guest");
  EXPECT_EQ(prefs["usercoins"], "5000");

  game.Ok("tap LoginCanvas/LoginPanel/GuestButton");
  game.Ok("tap LoginCanvas/ProfileEditPanel/SafeArea/UsernameInputField");
  game.Ok("type Ana");
  game.Ok("tap LoginCanvas/ProfileEditPanel/SafeArea/SaveButton");
  game.Ok("advance 1.1");
  EXPECT_EQ(game.Ok("get MainCanvas/HomePanel/SafeArea/UseName")["text"], prefs["username"].get<std::string>() + "Ana");

  game.Ok("tap MainCanvas/HomePanel/SafeArea/TwoPlayerButton");
  const Json cell = game.Ok("get Cell[3,0]");
  EXPECT_EQ(cell["components"]["Cell"]["index"], Json::array({3, 0}));
  for (int move = 0; move < 49; ++move) {
    game.Ok(move % 2 == 0 ? "tap #S_Selector" : "tap #O_Selector");
    game.Ok("tap #EmptyCell");
  }
  EXPECT_FALSE(game.Send("get #EmptyCell")["ok"].get<bool>()) << "the board is full";
  game.Ok("advance 3.1");
  const Json result = game.Ok("get GameOverCanvas/GameOverPanel/Bg/WinText");
  const std::string text = result["text"];
  EXPECT_TRUE(text == "Player 1 Win!!!" || text == "Player 2 Win!!!" || text == "Match Draw...") << text;
  EXPECT_TRUE(game.Ok("get GameOverCanvas/GameOverPanel")["active"].get<bool>());

  game.Ok("advance 1.1");
  game.Ok("tap GameOverCanvas/GameOverPanel/Bg/HomeButton");
  EXPECT_TRUE(game.Ok("get MainCanvas/HomePanel")["active"].get<bool>());
  game.Ok("quit");
  EXPECT_EQ(game.Finish(), 0);
}

TEST_F(DriveTest, BadCommandsAreAnsweredAndTheDriverGoesOn) {
  Game game(dataDir, WithServer());
  for (const char* command : {"fly away", "advance soon", "advance -1", "tap", "tap Nowhere/At/All", "key home",
                              "key backspace 0", "key backspace two", "key backspace 1.5", "key backspaces",
                              "call GameController.NoSuchThing", "get", "tap-screen 1", "prefs now", "wait",
                              "wait LaunchCanvas -3"}) {
    const Json answer = game.Send(command);
    EXPECT_FALSE(answer["ok"].get<bool>()) << command;
    EXPECT_FALSE(answer["error"].get<std::string>().empty()) << command;
  }
  EXPECT_TRUE(game.Ok("tree")["tree"].is_array());
  game.Ok("key back");
  EXPECT_TRUE(game.Ok("get GameOverCanvas/QuitGamePanel")["active"].get<bool>());
  game.Ok("call GameController.StayInGame");
  EXPECT_FALSE(game.Ok("get GameOverCanvas/QuitGamePanel")["active"].get<bool>());
  EXPECT_TRUE(game.Ok("log")["lines"].is_array());
  EXPECT_EQ(game.Finish(), 0) << "the end of input ends the program";
}

TEST_F(DriveTest, PreferencesOutliveTheProgram) {
  {
    Game first(dataDir, WithServer());
    first.Ok("advance 3.2");
    first.Ok("quit");
    EXPECT_EQ(first.Finish(), 0);
  }
  Game second(dataDir, WithServer());
  second.Ok("advance 3.2");
  EXPECT_FALSE(second.Ok("get LoginCanvas/LoginPanel")["active"].get<bool>());
  EXPECT_TRUE(second.Ok("get MainCanvas/HomePanel")["active"].get<bool>());
}

// What a program that exits at once says on its standard error, and its exit code (none when it
// hung past the deadline or died by a signal). Standard output is dropped.
struct ErrorOutput {
  std::optional<int> exitCode;
  std::string text;
};

ErrorOutput RunForErrorOutput(const std::string& shellCommand) {
  ChildProcess child({"sh", "-c", shellCommand + " 2>&1 >/dev/null"});
  ErrorOutput out;
  while (auto line = child.ReadLine(kGameDeadline)) out.text += *line + "\n";
  out.exitCode = child.Wait(kGameDeadline);
  return out;
}

TEST(SosProgramTest, WithoutADisplayTheWindowedGameSaysHowToRunHeadlessAndExitsWithTwo) {
  const auto out = RunForErrorOutput("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(SOS_BINARY));
  EXPECT_EQ(out.exitCode, 2);
  EXPECT_NE(out.text.find("--headless"), std::string::npos) << out.text;
}

}  // namespace

namespace {

// The driver's wait: it steps until the object is active and tells the game time it took, or
// answers with an error after its limit, and the next command still gets its own answer.
TEST_F(DriveTest, WaitStepsUntilTheObjectIsActiveOrFailsAfterItsLimit) {
  Game game(dataDir, WithServer());
  const Json home = game.Ok("wait LoginCanvas/LoginPanel 5");
  EXPECT_GE(home["time"].get<double>(), 3.0) << "the launch screen shows for 3 s first";
  EXPECT_LT(home["time"].get<double>(), 3.5);
  const Json missed = game.Send("wait GameOverCanvas/GameOverPanel 0.5");
  EXPECT_FALSE(missed["ok"].get<bool>());
  EXPECT_NE(missed["error"].get<std::string>().find("0.5 s"), std::string::npos) << missed.dump();
  EXPECT_TRUE(game.Ok("get LoginCanvas/LoginPanel")["active"].get<bool>()) << "one answer per command";
  game.Ok("quit");
  EXPECT_EQ(game.Finish(), 0);
}

// --server points both the reachability check and the Socket.IO connection at that address.
TEST_F(DriveTest, TheServerOptionChoosesTheServerTheGameSignsInWith) {
  Game game(dataDir, WithServer());
  game.Ok("wait LoginCanvas/LoginPanel");
  game.Ok("tap LoginCanvas/LoginPanel/GuestButton");
  game.Ok("tap LoginCanvas/ProfileEditPanel/SafeArea/SaveButton");
  // Sign-in opens the connection and announces the version with the next step.
  for (int i = 0; i < 100 && server.Events().empty(); ++i) game.Ok("advance 0.1");
  ASSERT_EQ(server.Events(), std::vector<std::string>{"VC"});
  EXPECT_EQ(server.Requests()[0].text, R"({"en":"VC","data":{"cv":"1.0","ne":"SP"}})");
  EXPECT_GE(server.HttpGets(), 2) << "the one-shot check and the connect check";
  game.Ok("quit");
  EXPECT_EQ(game.Finish(), 0);
}

TEST(SosProgramTest, AServerOrAdNetworkAddressThatIsNotHttpIsRefusedWithTwo) {
  for (const char* flag : {"--server", "--ad-network"}) {
    for (const char* address : {"ftp://127.0.0.1/", "127.0.0.1:3050", "http://"}) {
      const auto out = RunForErrorOutput(std::string(SOS_BINARY) + " --headless " + flag + " '" + address + "'");
      EXPECT_EQ(out.exitCode, 2) << flag << " " << address;
      EXPECT_NE(out.text.find(std::string(flag) + " needs an http://"), std::string::npos) << out.text;
    }
  }
}

}  // namespace

namespace {

// A tap goes to what is on top at the object's centre, as a player's finger would. When a panel
// covers the object the driver refuses, names the receiver and taps nothing; once the panel is
// gone the same tap goes through.
TEST_F(DriveTest, ATapOnACoveredButtonFailsNamingWhatCoversItAndTapsNothing) {
  Game game(dataDir, WithServer());
  game.Ok("wait LoginCanvas/LoginPanel 5");
  game.Ok("key back");
  ASSERT_TRUE(game.Ok("get GameOverCanvas/QuitGamePanel")["active"].get<bool>());

  const Json covered = game.Send("tap LoginCanvas/LoginPanel/GuestButton");
  EXPECT_FALSE(covered["ok"].get<bool>());
  const std::string error = covered["error"];
  EXPECT_NE(error.find("covered"), std::string::npos) << error;
  EXPECT_NE(error.find("\"GameOverCanvas/QuitGamePanel"), std::string::npos) << "names the receiver: " << error;
  game.Ok("advance 0.5");
  EXPECT_TRUE(game.Ok("get LoginCanvas/LoginPanel")["active"].get<bool>()) << "nothing was tapped";
  EXPECT_FALSE(game.Ok("get LoginCanvas/ProfileEditPanel")["active"].get<bool>());
  EXPECT_TRUE(game.Ok("get GameOverCanvas/QuitGamePanel")["active"].get<bool>());

  game.Ok("call GameController.StayInGame");
  game.Ok("tap LoginCanvas/LoginPanel/GuestButton");
  EXPECT_TRUE(game.Ok("get LoginCanvas/ProfileEditPanel")["active"].get<bool>()) << "the uncovered tap went through";

  const Json hidden = game.Send("tap GameOverCanvas/GameOverPanel/Bg/HomeButton");
  EXPECT_FALSE(hidden["ok"].get<bool>()) << "an inactive object takes no tap";
  EXPECT_NE(hidden["error"].get<std::string>().find("not active"), std::string::npos) << hidden.dump();
  game.Ok("quit");
  EXPECT_EQ(game.Finish(), 0);
}

// Board cells are world objects: a pop-up over the board takes their taps, and the driver says so.
TEST_F(DriveTest, ATapOnACellUnderAPanelFailsNamingThePanel) {
  Game game(dataDir, WithServer({"--seed", "3"}));
  game.Ok("wait LoginCanvas/LoginPanel 5");
  game.Ok("tap LoginCanvas/LoginPanel/GuestButton");
  game.Ok("tap LoginCanvas/ProfileEditPanel/SafeArea/SaveButton");
  game.Ok("advance 1.1");
  game.Ok("tap MainCanvas/HomePanel/SafeArea/TwoPlayerButton");
  game.Ok("tap #S_Selector");
  game.Ok("tap Cell[3,3]");
  EXPECT_NE(game.Ok("get Cell[3,3]")["tag"], "EmptyCell") << "an uncovered cell takes the tap";

  game.Ok("key back");
  const Json covered = game.Send("tap Cell[2,2]");
  EXPECT_FALSE(covered["ok"].get<bool>());
  EXPECT_NE(covered["error"].get<std::string>().find("covered"), std::string::npos) << covered.dump();
  EXPECT_NE(covered["error"].get<std::string>().find("Canvas/"), std::string::npos) << "names the panel: " << covered.dump();
  game.Ok("advance 0.5");
  EXPECT_EQ(game.Ok("get Cell[2,2]")["tag"], "EmptyCell") << "the cell under the panel was not written";
  game.Ok("quit");
  EXPECT_EQ(game.Finish(), 0);
}

// The name field reports its caret while it is edited, and backspaces erase from its end.
TEST_F(DriveTest, TheNameFieldShowsItsCaretAndBackspacesErase) {
  Game game(dataDir, WithServer());
  game.Ok("advance 3.2");
  game.Ok("tap LoginCanvas/LoginPanel/GuestButton");
  const std::string field = "get LoginCanvas/ProfileEditPanel/SafeArea/UsernameInputField";
  const Json before = game.Ok(field)["components"]["InputField"];
  EXPECT_EQ(before["caret"], -1) << "not being edited";
  const std::string name = before["text"];
  game.Ok("tap LoginCanvas/ProfileEditPanel/SafeArea/UsernameInputField");
  EXPECT_EQ(game.Ok(field)["components"]["InputField"]["caret"], name.size());
  game.Ok("key backspace 3");
  game.Ok("key backspace");
  const Json edited = game.Ok(field)["components"]["InputField"];
  EXPECT_EQ(edited["text"], name.substr(0, name.size() - 4));
  EXPECT_EQ(edited["caret"], name.size() - 4);
  game.Ok("quit");
  EXPECT_EQ(game.Finish(), 0);
}

// Tabs separate the words of a command as spaces do.
TEST_F(DriveTest, ATabBetweenWordsCountsAsASpace) {
  Game game(dataDir, WithServer());
  const Json waited = game.Ok("wait\tLoginCanvas/LoginPanel\t5");
  EXPECT_GE(waited["time"].get<double>(), 3.0);
  game.Ok("advance\t0.5");
  game.Ok("tap \tLoginCanvas/LoginPanel/GuestButton");
  EXPECT_TRUE(game.Ok("get\tLoginCanvas/ProfileEditPanel")["active"].get<bool>());
  game.Ok("tap\tLoginCanvas/ProfileEditPanel/SafeArea/UsernameInputField");
  game.Ok("type\tBo");
  EXPECT_NE(game.Ok("get LoginCanvas/ProfileEditPanel/SafeArea/UsernameInputField").dump().find("Bo"),
            std::string::npos);
  game.Ok("tap-screen\t1\t1");
  game.Ok("quit");
  EXPECT_EQ(game.Finish(), 0);
}

// A headless game told a screen size uses the window's view rules: a landscape screen shows the
// 9:16 view between bars, and the board and its letter picker are inside it and take taps there.
TEST_F(DriveTest, AHeadlessScreenSizeLetterboxesTheBoardWithTheInterface) {
  Game game(dataDir, WithServer({"--seed", "7", "--window", "1280x720"}));
  game.Ok("advance 3.2");
  game.Ok("tap LoginCanvas/LoginPanel/GuestButton");
  game.Ok("tap LoginCanvas/ProfileEditPanel/SafeArea/SaveButton");
  game.Ok("advance 1.1");
  game.Ok("tap MainCanvas/HomePanel/SafeArea/TwoPlayerButton");
  const Json view = game.Ok("get MainCanvas")["screenRect"];
  EXPECT_NEAR(view[0].get<float>(), 437.5f, 0.01f);
  EXPECT_NEAR(view[2].get<float>(), 405.f, 0.01f);
  EXPECT_NEAR(view[3].get<float>(), 720.f, 0.01f);
  for (const char* path : {"SelectionBox/SButton", "Cell[0,0]", "Cell[6,6]"}) {
    const Json point = game.Ok(std::string("get ") + path)["screenPoint"];
    EXPECT_GT(point[0].get<float>(), 437.5f) << path;
    EXPECT_LT(point[0].get<float>(), 437.5f + 405.f) << path;
    EXPECT_GT(point[1].get<float>(), 0.f) << path;
    EXPECT_LT(point[1].get<float>(), 720.f) << path;
  }
  game.Ok("tap SelectionBox/SButton");
  game.Ok("tap Cell[6,6]");
  EXPECT_EQ(game.Ok("get Cell[6,6]")["tag"], "PlayerOne");
  game.Ok("quit");
  EXPECT_EQ(game.Finish(), 0);
}

}  // namespace

namespace {

const std::string kSizePanel = "MainCanvas/BoardSizePanel/Bg/";

// Through the launch and login screens (a guest, the name as offered) to home.
void ReachHome(Game& game) {
  game.Ok("wait LoginCanvas/LoginPanel 5");
  game.Ok("tap LoginCanvas/LoginPanel/GuestButton");
  game.Ok("tap LoginCanvas/ProfileEditPanel/SafeArea/SaveButton");
  game.Ok("advance 1.1");
  ASSERT_TRUE(game.Ok("get MainCanvas/HomePanel")["active"].get<bool>());
}

bool Active(Game& game, const std::string& path) { return game.Ok("get " + path)["active"].get<bool>(); }

// Home's Size panel: an optional computer level, then the size, which closes the panel.
void PickOnSizePanel(Game& game, int size, const char* level) {
  game.Ok("tap MainCanvas/HomePanel/SafeArea/BoardSizeButton");
  ASSERT_TRUE(Active(game, "MainCanvas/BoardSizePanel"));
  if (level) {
    game.Ok(std::string("tap ") + kSizePanel + "Level/" + level);
    EXPECT_TRUE(Active(game, kSizePanel + "Level/" + level + "/Selected"));
    EXPECT_TRUE(Active(game, "MainCanvas/BoardSizePanel")) << "a level pick leaves the panel open for the size";
  }
  game.Ok("tap " + kSizePanel + "Size" + std::to_string(size));
  EXPECT_FALSE(Active(game, "MainCanvas/BoardSizePanel")) << "a size pick closes the panel";
  for (int offered : {5, 7, 9})
    EXPECT_EQ(Active(game, kSizePanel + "Size" + std::to_string(offered) + "/Selected"), offered == size) << offered;
}

std::string CellPath(int x, int y) { return "Cell[" + std::to_string(x) + "," + std::to_string(y) + "]"; }

// The board of the match just started is size x size: its far corner exists, nothing beyond it.
void ExpectBoardOfSide(Game& game, int size) {
  EXPECT_TRUE(game.Send("get " + CellPath(size - 1, size - 1))["ok"].get<bool>()) << size;
  EXPECT_FALSE(game.Send("get " + CellPath(size, 0))["ok"].get<bool>()) << size;
  EXPECT_FALSE(game.Send("get " + CellPath(0, size))["ok"].get<bool>()) << size;
  EXPECT_EQ(game.Ok("get GameController")["components"]["PlayingController"]["allCells"], size * size);
}

struct SizedMatch {
  const char* name;
  int size;
  const char* modeButton;
  const char* level;  // against the computer: the level picked; else null
  // On one device every move writes S on even moves and O on odd ones into the first empty cell;
  // the points that pattern makes, counted by hand on the board (a chequerboard of S and O:
  // horizontal and vertical lines only), and so the result line.
  int redPoints;
  int greenPoints;
  const char* result;
};

const SizedMatch kSizedMatches[] = {
    {"FiveByFiveOnOneDevice", 5, "TwoPlayerButton", nullptr, 8, 8, "Match Draw..."},
    {"NineByNineOnOneDevice", 9, "TwoPlayerButton", nullptr, 32, 32, "Match Draw..."},
    {"NineByNineAgainstTheComputer", 9, "CompButton", "Normal", -1, -1, nullptr},
    {"FiveByFiveAgainstTheHardComputer", 5, "CompButton", "Hard", -1, -1, nullptr},
};

void PrintTo(const SizedMatch& c, std::ostream* os) { *os << c.name; }

class SizedMatchTest : public DriveTest, public ::testing::WithParamInterface<SizedMatch> {};

// The whole match on the picked size through real taps: the panel, the start, every move, the
// result at a full board.
TEST_P(SizedMatchTest, APickedSizeIsPlayedToTheResultAtAFullBoard) {
  const SizedMatch& c = GetParam();
  Game game(dataDir, WithServer({"--seed", "11"}));
  ReachHome(game);
  PickOnSizePanel(game, c.size, c.level);
  game.Ok(std::string("tap MainCanvas/HomePanel/SafeArea/") + c.modeButton);
  ExpectBoardOfSide(game, c.size);
  const Json driver = game.Ok("get GameController")["components"]["PlayingController"];
  if (c.level) {
    EXPECT_EQ(driver["computerLevel"], c.level);
  }

  const int cells = c.size * c.size;
  int moves = 0;
  double waited = 0;
  while (!Active(game, "GameOverCanvas/GameOverPanel") && waited < 900 && moves <= cells) {
    const Json state = game.Ok("get GameController")["components"]["PlayingController"];
    const bool myMove = state["isMyTurn"].get<bool>() && (!c.level || state["currentPlayer"] == "PlayerOne");
    if (myMove && state["emptyCells"].get<int>() > 0) {
      game.Ok(!c.level && moves % 2 == 1 ? "tap #O_Selector" : "tap #S_Selector");
      game.Ok("tap #EmptyCell");
      ++moves;
    } else {
      game.Ok("advance 0.25");
      waited += 0.25;
    }
  }
  ASSERT_TRUE(Active(game, "GameOverCanvas/GameOverPanel"));
  EXPECT_FALSE(game.Send("get #EmptyCell")["ok"].get<bool>()) << "the match ends at a full board";
  if (!c.level) {
    EXPECT_EQ(moves, cells);
  }

  const int red = std::stoi(game.Ok("get GameOverCanvas/GameOverPanel/Bg/RedSOSTxt")["text"].get<std::string>());
  const int green = std::stoi(game.Ok("get GameOverCanvas/GameOverPanel/Bg/GreenSOSTxt")["text"].get<std::string>());
  const std::string result = game.Ok("get GameOverCanvas/GameOverPanel/Bg/WinText")["text"];
  if (c.result) {
    EXPECT_EQ(red, c.redPoints);
    EXPECT_EQ(green, c.greenPoints);
    EXPECT_EQ(result, c.result);
  } else {
    EXPECT_EQ(result, red > green ? "You Win!!!" : green > red ? "Computer Win!!!" : "Match Draw...");
    EXPECT_GT(red + green, 0) << "on a full board the S-first person and the computer make lines";
  }
  game.Ok("quit");
  EXPECT_EQ(game.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizedMatchTest, ::testing::ValuesIn(kSizedMatches),
                         [](const auto& info) { return std::string(info.param.name); });

// Until the user picks, the panel shows 7 x 7 and Normal. The picks are kept in the preference
// store: the next start shows them highlighted and plays them.
TEST_F(DriveTest, TheSizeAndLevelPicksOutliveTheProgram) {
  {
    Game first(dataDir, WithServer());
    ReachHome(first);
    EXPECT_FALSE(first.Ok("prefs")["prefs"].contains("BoardSize"));
    first.Ok("tap MainCanvas/HomePanel/SafeArea/BoardSizeButton");
    EXPECT_TRUE(Active(first, kSizePanel + "Size7/Selected"));
    EXPECT_FALSE(Active(first, kSizePanel + "Size5/Selected"));
    EXPECT_FALSE(Active(first, kSizePanel + "Size9/Selected"));
    EXPECT_TRUE(Active(first, kSizePanel + "Level/Normal/Selected"));
    EXPECT_FALSE(Active(first, kSizePanel + "Level/Hard/Selected"));
    first.Ok("tap " + kSizePanel + "CloseButton");
    first.Ok("advance 1.1");  // closing a panel runs the interstitial's preloader
    PickOnSizePanel(first, 5, "Hard");
    const Json prefs = first.Ok("prefs")["prefs"];
    EXPECT_EQ(prefs["BoardSize"], 5);
    EXPECT_EQ(prefs["ComputerLevel"], "Hard");
    first.Ok("quit");
    EXPECT_EQ(first.Finish(), 0);
  }
  Game second(dataDir, WithServer());
  second.Ok("wait MainCanvas/HomePanel 5");
  second.Ok("tap MainCanvas/HomePanel/SafeArea/BoardSizeButton");
  EXPECT_TRUE(Active(second, kSizePanel + "Size5/Selected"));
  EXPECT_FALSE(Active(second, kSizePanel + "Size7/Selected"));
  EXPECT_TRUE(Active(second, kSizePanel + "Level/Hard/Selected"));
  EXPECT_FALSE(Active(second, kSizePanel + "Level/Normal/Selected"));
  second.Ok("tap " + kSizePanel + "CloseButton");
  second.Ok("advance 1.1");  // closing a panel runs the interstitial's preloader
  second.Ok("tap MainCanvas/HomePanel/SafeArea/CompButton");
  ExpectBoardOfSide(second, 5);
  EXPECT_EQ(second.Ok("get GameController")["components"]["PlayingController"]["computerLevel"], "Hard");
  second.Ok("quit");
  EXPECT_EQ(second.Finish(), 0);
}

}  // namespace
