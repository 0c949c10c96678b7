#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Screenshot.hpp"
#include "VirtualDisplay.hpp"
#include "support/ScriptedServer.hpp"
#include "support/TempDir.hpp"

namespace visualtest {
namespace {

using Json = nlohmann::json;

// The game in a real window on the virtual display: a drive file of commands, then a screenshot.
// Every point checked below comes from the game's own answers (`get` reports where an object is on
// the screen), so the checks follow the layout wherever it moves; colours are checked loosely.
class VisualTest : public ::testing::Test {
 protected:
  // Large enough for every window the tests open, up to a 1080 x 2400 phone and a 1280 x 720 landscape.
  static void SetUpTestSuite() { display = new VirtualDisplay(1280, 2400); }
  static void TearDownTestSuite() {
    delete display;
    display = nullptr;
  }

  void SetUp() override {
    if (!display->Running()) GTEST_SKIP() << display->Error();
    temp.emplace("sos-visual");
    folder = temp->Path();
  }
  void TearDown() override { temp.reset(); }

  // Runs the game to the end of the script and a screenshot; the answers, by command, in order.
  std::vector<Json> Run(const std::vector<std::string>& commands, std::vector<std::string> extra = {}) {
    const auto script = folder / "script.drive";
    {
      std::ofstream out(script);
      for (const auto& command : commands) out << command << '\n';
    }
    shotFile = (folder / "shot.png").string();
    std::vector<std::string> args = {SOS_BINARY, "--seed", "7", "--data-dir", (folder / "data").string(),
                                     "--drive-file", script.string(), "--screenshot", shotFile, "--after", "0.5",
                                     "--server", server.Url()};
    args.insert(args.end(), extra.begin(), extra.end());

    int fromChild[2];
    if (pipe(fromChild) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(fromChild[1], 1);
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, 2);
      close(fromChild[0]);
      setenv("DISPLAY", display->Name().c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      // SDL's own software renderer, shown without a GL helper: the same pixels on every machine,
      // and no GL driver loaded (its allocations at exit are out of reach of the leak suppressions).
      setenv("SDL_RENDER_DRIVER", "software", 1);
      setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
      // The suppressions also when the test runs outside ctest, which sets them for both processes.
      setenv("LSAN_OPTIONS", "suppressions=" SOS_LSAN_SUPPRESSIONS ":print_suppressions=0", 0);
      std::vector<char*> argv;
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(SOS_BINARY, argv.data());
      _exit(127);
    }
    close(fromChild[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(fromChild[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
    close(fromChild[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    std::vector<Json> answers;
    std::size_t start = 0;
    for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
      answers.push_back(Json::parse(output.substr(start, end - start), nullptr, false));
    EXPECT_EQ(answers.size(), commands.size()) << output;
    for (std::size_t i = 0; i < answers.size() && i < commands.size(); ++i)
      EXPECT_TRUE(answers[i].is_object() && answers[i].value("ok", false)) << commands[i] << " -> " << answers[i].dump();
    return answers;
  }

  Screenshot Shot() {
    EXPECT_EQ(exitCode, 0) << "the game did not end cleanly";
    std::string error;
    auto shot = Screenshot::Load(shotFile, &error);
    EXPECT_TRUE(shot) << error;
    return shot ? *shot : Screenshot{};
  }

  static inline VirtualDisplay* display = nullptr;
  std::optional<sos::test::TempDir> temp;
  std::filesystem::path folder;
  std::string shotFile;
  sos::test::ScriptedServer server;  // the game's server: answers reachability checks
  int exitCode = -1;
};

struct Point {
  float x = 0;
  float y = 0;
};

Point ScreenPoint(const Json& answer) {
  const Json& p = answer.at("screenPoint");
  return {p.at(0).get<float>(), p.at(1).get<float>()};
}

struct Box {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

Box RectOf(const Json& answer) {
  const Json& r = answer.at("screenRect");
  return {r.at(0).get<float>(), r.at(1).get<float>(), r.at(2).get<float>(), r.at(3).get<float>()};
}

// Pixels of a box that differ strongly from its most common colour, its backdrop: a label's letters.
int InkIn(const Screenshot& shot, Box box) {
  std::map<std::tuple<int, int, int>, int> counts;
  shot.Count(box.x, box.y, box.width, box.height, [&](Rgb c) {
    ++counts[{c.r / 16, c.g / 16, c.b / 16}];
    return false;
  });
  if (counts.empty()) return 0;
  const auto top = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; });
  const Rgb ground{std::get<0>(top->first) * 16 + 8, std::get<1>(top->first) * 16 + 8, std::get<2>(top->first) * 16 + 8};
  return shot.Count(box.x, box.y, box.width, box.height, [&](Rgb c) { return Distance(c, ground) > 80; });
}

bool Inside(Box outer, Box inner) {
  constexpr float kSlack = 1.f;
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack && inner.x + inner.width <= outer.x + outer.width + kSlack &&
         inner.y + inner.height <= outer.y + outer.height + kSlack;
}

Box Around(Point p, float side) { return {p.x - side / 2.f, p.y - side / 2.f, side, side}; }

bool Reddish(Rgb c) { return c.r > c.g + 60 && c.r > c.b + 60; }
bool Greenish(Rgb c) { return c.g > c.r + 40 && c.g > c.b + 20; }

// From the home screen of a fresh guest to a match against the computer, the player's S in the
// middle cell and the computer's answer on the board.
const std::vector<std::string> kToAMatch = {
    "advance 3.2",
    "tap LoginCanvas/LoginPanel/GuestButton",
    "tap LoginCanvas/ProfileEditPanel/SafeArea/UsernameInputField",
    "type Ana",
    "tap LoginCanvas/ProfileEditPanel/SafeArea/SaveButton",
    "advance 1.1",
    "call GameController.GameWithComp",
    "advance 1",
    "tap #S_Selector",
    "tap Cell[3,3]",
    "advance 3",
};

TEST_F(VisualTest, AMatchAgainstTheComputerShowsTheBoardTheLettersAndTheSeats) {
  std::vector<std::string> commands = kToAMatch;
  for (const char* get : {"get Cell[3,3]", "get Cell[4,3]", "get #PlayerTwo", "get #EmptyCell", "get PlayerOneName",
                          "get PlayerTwoName", "get PlayingScreenBg"})
    commands.push_back(get);
  const auto answers = Run(commands);
  ASSERT_EQ(answers.size(), commands.size());
  const Screenshot shot = Shot();
  ASSERT_GT(shot.Width(), 0);
  const auto answer = [&](std::size_t fromEnd) { return answers[answers.size() - fromEnd]; };
  const Json mine = answer(7), neighbour = answer(6), theirs = answer(5), empty = answer(4);
  const Json seatOne = answer(3), seatTwo = answer(2), background = answer(1);

  ASSERT_EQ(mine.at("tag"), "PlayerOne") << "the player's S is on the middle cell";
  ASSERT_EQ(theirs.at("tag"), "PlayerTwo") << "the computer has answered";

  // A cell's size on the screen is the distance to its neighbour; letters are checked inside the
  // middle half of their cell.
  const Point centre = ScreenPoint(mine);
  const float cell = std::abs(ScreenPoint(neighbour).x - centre.x);
  ASSERT_GT(cell, 8.f) << "the board has a size on the screen";
  const float half = cell * 0.3f;
  const auto share = [&](Point p, auto test) {
    const int hits = shot.Count(p.x - half, p.y - half, 2 * half, 2 * half, test);
    return static_cast<float>(hits) / (4 * half * half);
  };

  EXPECT_GT(share(centre, Reddish), 0.04f) << "the player's red S shows on its cell";
  const Point computer = ScreenPoint(theirs);
  EXPECT_GT(share(computer, Greenish), 0.04f) << "the computer's green letter shows on its cell";
  const Point blank = ScreenPoint(empty);
  EXPECT_LT(share(blank, Reddish), 0.01f) << "an empty cell has no red letter";
  EXPECT_LT(share(blank, Greenish), 0.01f) << "an empty cell has no green letter";

  // The board is drawn: an empty cell is not the colour of the screen's background.
  const Json& bg = background.at("screenRect");
  const Rgb backdrop = shot.AtScreen(bg.at(0).get<float>() + 2, bg.at(1).get<float>() + 2);
  EXPECT_GT(Distance(shot.AtScreen(blank.x, blank.y), backdrop), 40) << "the empty board stands out from the background";

  // Each seat shows its name: ink inside the name's box, against the box's own backdrop.
  for (const Json* seat : {&seatOne, &seatTwo}) {
    ASSERT_FALSE(seat->at("text").get<std::string>().empty()) << seat->at("name");
    EXPECT_GT(InkIn(shot, RectOf(*seat)), 15) << seat->at("name") << " \"" << seat->at("text") << "\" is drawn in its box";
  }
}

// The name field being edited shows a caret: the same field, same name, has more ink focused than
// not, and the extra ink stands where the typed text ends, not over the name.
TEST_F(VisualTest, TheNameFieldShowsACaretWhileItIsEdited) {
  const std::string field = "LoginCanvas/ProfileEditPanel/SafeArea/UsernameInputField";
  std::vector<int> ink;
  std::vector<Screenshot> shots;
  Box box;
  for (const bool focused : {false, true}) {
    // A first start each time: the same guest (the seed is fixed) on its login screen.
    temp.emplace("sos-visual");
    folder = temp->Path();
    std::vector<std::string> commands = {"advance 3.2", "tap LoginCanvas/LoginPanel/GuestButton", "advance 1"};
    if (focused) commands.push_back("tap " + field);
    commands.push_back("get " + field);
    const auto answers = Run(commands);
    ASSERT_EQ(answers.size(), commands.size());
    box = RectOf(answers.back());
    shots.push_back(Shot());
    ink.push_back(InkIn(shots.back(), box));
  }
  EXPECT_GT(ink[1], ink[0] + 20) << "a caret of a few pixels' width and most of the text's height";
  // Where the two differ: a narrow column to the right of the name's start.
  float leftmost = box.x + box.width;
  float rightmost = box.x;
  for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
    for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x)
      if (Distance(shots[0].AtScreen(x, y), shots[1].AtScreen(x, y)) > 80) {
        leftmost = std::min(leftmost, static_cast<float>(x));
        rightmost = std::max(rightmost, static_cast<float>(x));
      }
  ASSERT_LE(leftmost, rightmost) << "the two pictures differ inside the field";
  EXPECT_LT(rightmost - leftmost, 12.f) << "only the caret differs";
  EXPECT_GT(leftmost, box.x + box.width * 0.2f) << "after the name, not in front of it";
}

TEST_F(VisualTest, AWideWindowKeepsTheInterfaceCentredBetweenEqualBars) {
  const auto answers = Run({"advance 3.2", "get LoginCanvas/LoginPanel/GuestButton"}, {"--window", "600x720"});
  ASSERT_EQ(answers.size(), 2u);
  const Screenshot shot = Shot();
  ASSERT_EQ(shot.Width(), 600);
  ASSERT_EQ(shot.Height(), 720);
  // 720 high holds a 405-wide canvas: bars of 97 pixels on each side.
  const Point button = ScreenPoint(answers[1]);
  EXPECT_NEAR(button.x, 300.f, 1.f);
  for (float y : {40.f, 360.f, button.y, 680.f}) {
    const Rgb left = shot.AtScreen(20, y);
    const Rgb right = shot.AtScreen(580, y);
    EXPECT_LE(Distance(left, right), 8) << "the bars match at height " << y;
  }
  EXPECT_GT(Distance(shot.AtScreen(button.x, button.y), shot.AtScreen(20, button.y)), 40)
      << "the button is drawn, and not in the bar";
}

// Window sizes around 9:16 and where the game's view should land on each: between bars on wider
// windows, the whole window on a taller one, whose canvas grows instead.
struct ViewCase {
  const char* name;
  int width;
  int height;
  Box view;
};

const ViewCase kViewCases[] = {
    {"Landscape1280x720", 1280, 720, {437.5f, 0, 405, 720}},
    {"Tablet768x1024", 768, 1024, {96, 0, 576, 1024}},
    {"Phone1080x2400", 1080, 2400, {0, 0, 1080, 2400}},
};

void PrintTo(const ViewCase& c, std::ostream* out) { *out << c.name; }

class VisualViewTest : public VisualTest, public ::testing::WithParamInterface<ViewCase> {};

// A match against the computer on each window: the board's cells, the letter picker and both seat
// cards sit inside the view the interface uses and show what they should; nothing of the board
// spills into the bars, and a tall window shows no bars at all.
TEST_P(VisualViewTest, TheBoardThePickerAndTheSeatsShareTheInterfaceView) {
  const ViewCase& c = GetParam();
  std::vector<std::string> commands = kToAMatch;
  commands.back() = "advance 1.6";  // the computer answers within 1.5 seconds
  const std::vector<std::string> gets = {"get MainCanvas",   "get Cell[3,3]",          "get Cell[4,3]",
                                         "get Cell[0,0]",    "get Cell[6,6]",          "get #PlayerTwo",
                                         "get #EmptyCell",   "get SelectionBox/SButton", "get SelectionBox/OButton",
                                         "get RedDisplay",   "get GreenDisplay",       "get PlayerOneName",
                                         "get PlayerTwoName"};
  commands.insert(commands.end(), gets.begin(), gets.end());
  const auto answers = Run(commands, {"--window", std::to_string(c.width) + "x" + std::to_string(c.height)});
  ASSERT_EQ(answers.size(), commands.size());
  const Screenshot shot = Shot();
  ASSERT_EQ(shot.Width(), c.width);
  ASSERT_EQ(shot.Height(), c.height);
  std::map<std::string, Json> got;
  for (std::size_t i = 0; i < gets.size(); ++i) got[gets[i].substr(4)] = answers[answers.size() - gets.size() + i];

  const Box view = RectOf(got["MainCanvas"]);
  EXPECT_NEAR(view.x, c.view.x, 1.f);
  EXPECT_NEAR(view.y, c.view.y, 1.f);
  EXPECT_NEAR(view.width, c.view.width, 1.f);
  EXPECT_NEAR(view.height, c.view.height, 1.f);
  ASSERT_EQ(got["Cell[3,3]"].at("tag"), "PlayerOne") << "the player's S is on the middle cell";
  ASSERT_EQ(got["#PlayerTwo"].at("tag"), "PlayerTwo") << "the computer has answered";

  const Point centre = ScreenPoint(got["Cell[3,3]"]);
  const float cell = std::abs(ScreenPoint(got["Cell[4,3]"]).x - centre.x);
  ASSERT_GT(cell, 8.f) << "the board has a size on the screen";
  // The board keeps its share of the view's width: 7 cells and their gaps fill most of it.
  EXPECT_NEAR(7.f * cell / view.width, 0.83f, 0.05f);
  for (const char* name : {"Cell[0,0]", "Cell[6,6]", "Cell[3,3]", "#PlayerTwo", "#EmptyCell"})
    EXPECT_TRUE(Inside(view, Around(ScreenPoint(got[name]), cell))) << name << " lies inside the view";
  for (const char* name : {"SelectionBox/SButton", "SelectionBox/OButton"})
    EXPECT_TRUE(Inside(view, Around(ScreenPoint(got[name]), cell))) << name << " lies inside the view";
  for (const char* name : {"RedDisplay", "GreenDisplay"}) EXPECT_TRUE(Inside(view, RectOf(got[name]))) << name;

  const float half = cell * 0.3f;
  const auto share = [&](Point p, auto test) {
    const int hits = shot.Count(p.x - half, p.y - half, 2 * half, 2 * half, test);
    return static_cast<float>(hits) / (4 * half * half);
  };
  EXPECT_GT(share(centre, Reddish), 0.04f) << "the player's red S shows on its cell";
  EXPECT_GT(share(ScreenPoint(got["#PlayerTwo"]), Greenish), 0.04f) << "the computer's green letter shows on its cell";
  const Point blank = ScreenPoint(got["#EmptyCell"]);
  EXPECT_LT(share(blank, Reddish), 0.01f) << "an empty cell has no red letter";
  EXPECT_LT(share(blank, Greenish), 0.01f) << "an empty cell has no green letter";
  const Point sButton = ScreenPoint(got["SelectionBox/SButton"]);
  EXPECT_GT(share(sButton, Reddish), 0.04f) << "the picked S shows red on the picker";
  // The background beside the board, inside the view: what the cells and the picker stand out from.
  const Rgb backdrop = shot.AtScreen(view.x + 4, ScreenPoint(got["Cell[0,0]"]).y);
  EXPECT_GT(Distance(shot.AtScreen(blank.x, blank.y), backdrop), 40) << "the empty board stands out";
  const Point oButton = ScreenPoint(got["SelectionBox/OButton"]);
  EXPECT_GT(Distance(shot.AtScreen(oButton.x, oButton.y), backdrop), 40) << "the picker's O is drawn";
  for (const char* name : {"PlayerOneName", "PlayerTwoName"})
    EXPECT_GT(InkIn(shot, RectOf(got[name])), 15) << name << " is drawn in its seat card";

  if (view.width < static_cast<float>(c.width) - 1.f) {
    // Bars left and right: beside the view, at the heights of the board's rows and of the picker,
    // only the bars' own colour.
    const Rgb bar = shot.AtScreen(2, 2);
    for (float y : {ScreenPoint(got["Cell[0,0]"]).y, centre.y, ScreenPoint(got["Cell[6,6]"]).y, sButton.y}) {
      EXPECT_LE(Distance(shot.AtScreen(view.x - 3, y), bar), 8) << "left bar at height " << y;
      EXPECT_LE(Distance(shot.AtScreen(view.x + view.width + 3, y), bar), 8) << "right bar at height " << y;
    }
  } else {
    // No bars: the top and bottom edges show the screen's background, as its sides do.
    const Rgb side = shot.AtScreen(4, centre.y);
    EXPECT_LE(Distance(shot.AtScreen(4, 4), side), 12) << "bottom edge";
    EXPECT_LE(Distance(shot.AtScreen(4, static_cast<float>(c.height) - 4), side), 12) << "top edge";
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, VisualViewTest, ::testing::ValuesIn(kViewCases),
                         [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace visualtest
