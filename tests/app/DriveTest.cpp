#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

// One `sos --headless --drive` process: commands go to its standard input, one JSON answer per
// line comes back on its standard output. Its standard error is dropped.
class Game {
 public:
  explicit Game(const std::filesystem::path& dataDir, std::vector<std::string> extra = {}) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, 2);
      close(toChild[1]);
      close(fromChild[0]);
      std::vector<std::string> args = {SOS_BINARY, "--headless", "--drive", "--data-dir", dataDir.string()};
      args.insert(args.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(SOS_BINARY, argv.data());
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  ~Game() {
    if (in_) fclose(in_);
    if (out_) fclose(out_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  // Sends one command and reads its answer.
  Json Send(const std::string& command) {
    std::fputs((command + "\n").c_str(), in_);
    std::fflush(in_);
    std::string line;
    for (int c = std::fgetc(out_); c != EOF && c != '\n'; c = std::fgetc(out_)) line.push_back(static_cast<char>(c));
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
    fclose(in_);
    in_ = nullptr;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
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

TEST(SosProgramTest, WithoutHeadlessItSaysSoAndExitsWithTwo) {
  const int status = std::system((std::string(SOS_BINARY) + " > /dev/null 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
