#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.hpp"
#include "support/ScriptedServer.hpp"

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
  void SetUp() override {
    static std::atomic<int> counter{0};
    dataDir = std::filesystem::temp_directory_path() /
              ("sos-drive-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dataDir);
  }
  void TearDown() override { std::filesystem::remove_all(dataDir); }
  // The game's server for the test: answers reachability checks, records requests.
  std::vector<std::string> WithServer(std::vector<std::string> extra = {}) {
    extra.push_back("--server");
    extra.push_back(server.Url());
    return extra;
  }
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

TEST(SosProgramTest, WithoutADisplayTheWindowedGameSaysHowToRunHeadlessAndExitsWithTwo) {
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(SOS_BINARY) +
                              " 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string message;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) message += buffer;
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(message.find("--headless"), std::string::npos) << message;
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

TEST(SosProgramTest, AServerAddressThatIsNotHttpIsRefusedWithTwo) {
  for (const char* address : {"ftp://127.0.0.1/", "127.0.0.1:3050", "http://"}) {
    const std::string command = std::string(SOS_BINARY) + " --headless --server '" + address + "' 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string message;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) message += buffer;
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << address;
    EXPECT_EQ(WEXITSTATUS(status), 2) << address;
    EXPECT_NE(message.find("--server"), std::string::npos) << message;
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
