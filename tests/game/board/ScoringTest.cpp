/*
 * Checks what one placed letter sets off: the SOS lines found, the points, the sounds, the line
 * sprites and whose turn comes next. Board letters are put down directly with Put, then the move
 * under test goes through the driver's SelectCell, mostly by way of Play. Results are read back
 * from the driver's cell maps, the children of the cells and the static members of
 * PlayingController. Since those statics and the board outlast one table row, the table test
 * starts a new match for each row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "BoardWorld.hpp"

namespace game::test {
namespace {

// The letter names are what a cell's celltype holds after a move, and the seat names are what its
// tag and currentPlayer hold, so the same constants serve as input and as expected value.
constexpr std::string_view S = "S_Selector";
constexpr std::string_view O = "O_Selector";
constexpr std::string_view One = "PlayerOne";
constexpr std::string_view Two = "PlayerTwo";

struct Letter {
  int x, y;
  std::string_view letter;
  std::string_view seat;
};

// Expected rows give only centre and rotation and leave serial at 0. It is filled in just for
// lines collected from the board, where it serves to sort them.
struct DrawnLine {
  std::string centre;
  float rotation;
  std::uint64_t serial = 0;  // creation order
};

// The letters in `before` go onto the board without a move and contain no finished SOS, so
// whatever is scored must come from `move` alone.
struct LineCase {
  const char* name;
  std::vector<Letter> before;
  Letter move;
  std::vector<DrawnLine> lines;  // in the order drawn
};

class ScoringTest : public ::testing::Test {
 protected:
  void SetUp() override { world.StartMatch(/*computer=*/false); }

  // Sets the turn and the seat's chosen letter before selecting the cell, so a test can move for
  // either seat without alternating turns. The letter must go to the selector of the same seat:
  // mySelector for PlayerOne, oppSelector for PlayerTwo.
  void Play(const Letter& move) {
    PlayingController::currentPlayer = std::string(move.seat);
    auto& driver = world.Driver();
    (move.seat == One ? driver.mySelector : driver.oppSelector) = std::string(move.letter);
    driver.SelectCell(world.CellAt(move.x, move.y));
  }

  BoardWorld world;
};

// Who owns the older letters does not matter; the mover gets the point. In the first row S at
// (1,1) meets O at (2,1) and S at (3,1), both PlayerTwo's, yet PlayerOne scores with the line
// centred on [2,1]. An O is the centre of its own lines, and each is counted once although both of
// its S neighbours lead to it: eight S's around (2,2) give four lines, not eight. The last four
// rows are near misses that must give none.
const LineCase kLineCases[] = {
    {"S closes a row through the O beside it", {{2, 1, O, Two}, {3, 1, S, Two}}, {1, 1, S, One}, {{"[2,1]", 90.f}}},
    {"S closes a column", {{3, 4, O, One}, {3, 5, S, Two}}, {3, 3, S, One}, {{"[3,4]", 0.f}}},
    {"S closes a rising diagonal", {{4, 4, O, Two}, {5, 5, S, Two}}, {3, 3, S, Two}, {{"[4,4]", -45.f}}},
    {"S closes a falling diagonal", {{2, 4, O, One}, {1, 5, S, One}}, {3, 3, S, One}, {{"[2,4]", 45.f}}},
    {"O between diagonal S's", {{1, 1, S, One}, {3, 3, S, Two}}, {2, 2, O, One}, {{"[2,2]", -45.f}}},
    {"O between two pairs of S's scores twice",
     {{1, 1, S, One}, {3, 3, S, Two}, {1, 3, S, One}, {3, 1, S, Two}},
     {2, 2, O, One},
     {{"[2,2]", -45.f}, {"[2,2]", 45.f}}},
    {"O completes all four of its lines in order",
     {{2, 3, S, One}, {2, 1, S, One}, {3, 2, S, Two}, {1, 2, S, Two}, {3, 3, S, One}, {1, 1, S, Two}, {1, 3, S, One},
      {3, 1, S, Two}},
     {2, 2, O, Two},
     {{"[2,2]", 0.f}, {"[2,2]", 90.f}, {"[2,2]", -45.f}, {"[2,2]", 45.f}}},
    {"S closes lines in two directions at once",
     {{0, 1, O, Two}, {0, 2, S, Two}, {1, 0, O, One}, {2, 0, S, Two}},
     {0, 0, S, One},
     {{"[0,1]", 0.f}, {"[1,0]", 90.f}}},
    {"O beside an S with nothing beyond", {{1, 0, S, One}}, {2, 0, O, One}, {}},
    {"O beside an S with an O beyond", {{1, 0, S, One}, {3, 0, O, Two}}, {2, 0, O, One}, {}},
    {"S beside an O with nothing beyond", {{1, 0, O, Two}}, {0, 0, S, One}, {}},
    {"S beside an S", {{1, 0, S, Two}, {2, 0, S, Two}}, {0, 0, S, One}, {}},
};

TEST_F(ScoringTest, LinesAreFoundScoredSoundedAndDrawnInNeighbourOrder) {
  for (const auto& c : kLineCases) {
    SCOPED_TRACE(c.name);
    // Without a new match, the letters and points of the row before would leak into this one and
    // break the exact score checks below.
    world.StartMatch(false);
    for (const auto& l : c.before) world.Put(l.x, l.y, l.letter, l.seat);
    // The sound count is compared as a difference, so sounds from earlier rows in the same world
    // do not matter.
    const int soundsBefore = world.LineSounds();

    Play(c.move);

    const bool red = c.move.seat == One;
    // Only the mover's counter may change. The other is checked against 0 below, which catches a
    // point given to the wrong seat.
    const int points = red ? PlayingController::playerOneSOS : PlayingController::PlayerTwoSOS;
    const int others = red ? PlayingController::PlayerTwoSOS : PlayingController::playerOneSOS;
    EXPECT_EQ(points, static_cast<int>(c.lines.size()));
    EXPECT_EQ(others, 0);
    EXPECT_EQ(world.LineSounds() - soundsBefore, static_cast<int>(c.lines.size()));
    auto& driver = world.Driver();
    EXPECT_EQ(BoardWorld::TextOf(red ? driver.playerOneCntTxt : driver.playerTwoCntTxt),
              c.lines.empty() ? "0" : std::to_string(c.lines.size()));

    // Every line is a child of its centre cell at the cell's centre, in the mover's colour.
    std::vector<DrawnLine> drawn;
    for (const auto& [key, cell] : world.Grid().cells()) {
      for (engine::GameObject* line : BoardWorld::LinesOn(*cell)) {
        drawn.push_back({key, line->transform.localRotation, line->Serial()});
        EXPECT_EQ(line->transform.localPosition, (engine::Vec3{}));
        auto* renderer = line->GetComponent<engine::SpriteRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->sprite.Path(), red ? "Sprites/RedLine" : "Sprites/GreenLine");
      }
    }
    // The walk above visits cells in board order, not in the order of drawing. For the S at (0,0)
    // that closes two lines it meets [1,0] before [0,1], while the line on [0,1] was drawn first,
    // so only the serials bring back the expected order.
    std::sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) { return a.serial < b.serial; });
    ASSERT_EQ(drawn.size(), c.lines.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].centre, c.lines[i].centre) << i;
      EXPECT_FLOAT_EQ(drawn[i].rotation, c.lines[i].rotation) << i;
    }

    // A move that scores keeps the turn; one that does not passes it.
    const std::string_view other = red ? Two : One;
    EXPECT_EQ(PlayingController::currentPlayer, c.lines.empty() ? other : c.move.seat);
    // The flag has to be down again once the move is over, whether or not it scored.
    EXPECT_FALSE(PlayingController::issosoccure);
  }
}

// One placement takes the cell out of emptyCells, 49 - 1 = 48, and adds it to filledCells, while
// allCells keeps its 49 entries. The letter sprite becomes the cell's only child, because a lone O
// draws no line.
TEST_F(ScoringTest, PlacementWritesTheSeatsLetterAndMovesTheCellBetweenMaps) {
  Play({4, 2, O, Two});
  Cell& cell = world.CellAt(4, 2);
  EXPECT_EQ(cell.celltype, "O_Selector");
  EXPECT_EQ(cell.Owner().Tag(), "PlayerTwo");
  ASSERT_EQ(cell.Owner().ChildCount(), 1u);
  engine::GameObject* letter = cell.Owner().Child(0);
  EXPECT_EQ(letter->Name(), "Player");
  EXPECT_EQ(letter->transform.localPosition, (engine::Vec3{}));
  EXPECT_EQ(letter->GetComponent<engine::SpriteRenderer>()->sprite.Path(), "Sprites/GreenO");
  auto& driver = world.Driver();
  EXPECT_FALSE(driver.emptyCells.Contains("[4,2]"));
  EXPECT_EQ(driver.filledCells.Find("[4,2]"), &cell);
  EXPECT_EQ(driver.emptyCells.Size(), 48u);
  EXPECT_EQ(driver.allCells.Size(), 49u);

  Play({0, 0, S, One});
  EXPECT_EQ(world.CellAt(0, 0).Owner().Child(0)->GetComponent<engine::SpriteRenderer>()->sprite.Path(),
            "Sprites/RedS");
  // filledCells keeps the order the cells were filled in, not the board order.
  std::vector<std::string> order;
  for (const auto& [key, c] : driver.filledCells) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{"[4,2]", "[0,0]"}));
}

// Calls SelectCell directly, since Play would choose a letter first. A refused move must leave the
// tag, the letter, the maps and the turn as they were.
TEST_F(ScoringTest, AMoveWithoutALetterShowsThePopUpAndKeepsTheTurn) {
  auto* popUp = world.Shell().popUP.Get();
  ASSERT_NE(popUp, nullptr);
  PlayingController::currentPlayer = "PlayerOne";
  world.Driver().mySelector.clear();
  world.Driver().SelectCell(world.CellAt(3, 3));

  EXPECT_TRUE(popUp->ActiveSelf());
  EXPECT_EQ(world.CellAt(3, 3).Owner().Tag(), "EmptyCell");
  EXPECT_TRUE(world.CellAt(3, 3).celltype.empty());
  EXPECT_EQ(world.Driver().emptyCells.Size(), 49u);
  EXPECT_EQ(PlayingController::currentPlayer, "PlayerOne");
  // The pop-up is still up after 1.4 s and gone after 1.4 + 0.15 = 1.55 s, so it has to close by
  // itself between the two.
  world.runner->Advance(1.4);
  EXPECT_TRUE(popUp->ActiveSelf());
  world.runner->Advance(0.15);
  EXPECT_FALSE(popUp->ActiveSelf());
}

struct RotationCase {
  CubeIndex dir;
  float rotation;
};

// Opposite directions share an angle because a line through the centre looks the same from both
// ends: (1,-1) and (-1,1) both give 45. A direction that is no neighbour step, such as (2,0),
// falls back to 0.
TEST_F(ScoringTest, LineRotationByDirection) {
  const RotationCase cases[] = {{{1, 0}, 90.f},  {{-1, 0}, 90.f},  {{0, 1}, 0.f},  {{0, -1}, 0.f}, {{1, -1}, 45.f},
                                {{-1, 1}, 45.f}, {{1, 1}, -45.f}, {{-1, -1}, -45.f}, {{2, 0}, 0.f}};
  Cell& centre = world.CellAt(3, 3);
  for (const auto& c : cases) {
    world.Driver().DrawSOSLine(centre, c.dir, "GreenLine");
    // The lines pile up on the same cell during the loop, so the last child is the one just drawn.
    engine::GameObject* line = centre.Owner().Child(centre.Owner().ChildCount() - 1);
    EXPECT_FLOAT_EQ(line->transform.localRotation, c.rotation) << c.dir.ToString();
    EXPECT_EQ(line->GetComponent<engine::SpriteRenderer>()->sprite.Path(), "Sprites/GreenLine");
  }
}

}  // namespace
}  // namespace game::test
