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
  std::filesystem::path dataDir;
};

TEST_F(DriveTest, AWholeLocalMatchIsPlayedThroughTheDriver) {
  Game game(dataDir, {"--seed", "7"});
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
  Game game(dataDir);
  for (const char* command : {"fly away", "advance soon", "advance -1", "tap", "tap Nowhere/At/All", "key home",
                              "call GameController.NoSuchThing", "get", "tap-screen 1", "prefs now"}) {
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
    Game first(dataDir);
    first.Ok("advance 3.2");
    first.Ok("quit");
    EXPECT_EQ(first.Finish(), 0);
  }
  Game second(dataDir);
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
