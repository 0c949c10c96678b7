#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardWorld.hpp"
#include "engine/scene/Camera.hpp"

namespace game::test {
namespace {

std::vector<std::string> Keys(const std::vector<Cell*>& cells) {
  std::vector<std::string> keys;
  for (Cell* cell : cells) keys.push_back(cell->Key());
  return keys;
}

std::vector<std::string> Keys(const CellMap& cells) {
  std::vector<std::string> keys;
  for (const auto& [key, cell] : cells) keys.push_back(key);
  return keys;
}

class RectGridTest : public ::testing::Test {
 protected:
  void SetUp() override { world.Grid().GenrateBoard(7, 7); }
  BoardWorld world;
};

TEST_F(RectGridTest, BuildsFortyNineNamedEmptyCellsRowByRow) {
  auto& grid = world.Grid();
  auto& driver = world.Driver();
  EXPECT_EQ(grid.rows, 7);
  EXPECT_EQ(grid.cols, 7);
  ASSERT_EQ(grid.cells().Size(), 49u);
  EXPECT_EQ(driver.allCells.Size(), 49u);
  EXPECT_EQ(driver.emptyCells.Size(), 49u);
  EXPECT_EQ(driver.filledCells.Size(), 0u);

  const std::vector<std::string> keys = Keys(grid.cells());
  EXPECT_EQ(keys.front(), "[0,0]");
  EXPECT_EQ(keys[1], "[1,0]");
  EXPECT_EQ(keys[7], "[0,1]");
  EXPECT_EQ(keys.back(), "[6,6]");
  EXPECT_EQ(Keys(driver.emptyCells), keys);

  for (const auto& [key, cell] : grid.cells()) {
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->Owner().Tag(), "EmptyCell") << key;
    EXPECT_EQ(cell->Owner().Name(), "Cell" + key);
    EXPECT_EQ(cell->Owner().Parent(), &grid.Owner());
    EXPECT_TRUE(cell->celltype.empty());
  }
  EXPECT_EQ(world.Scene().FindPath("Board/Cell[3,0]"), &grid.CellAt(3, 0)->Owner());
}

TEST_F(RectGridTest, SizesAndPlacesCellsToFillTheBoardArea) {
  auto& grid = world.Grid();
  const float cell = grid.gridSize.x / 7.f;
  EXPECT_FLOAT_EQ(grid.cellSize.x, cell);
  EXPECT_FLOAT_EQ(grid.cellSize.y, grid.gridSize.y / 7.f);
  EXPECT_FLOAT_EQ(grid.gridOffset.x, cell * 0.5f - grid.gridSize.x * 0.5f);

  const engine::Vec3 board = grid.Owner().transform.Position();
  for (auto [x, y] : {std::pair{0, 0}, std::pair{6, 0}, std::pair{3, 3}, std::pair{2, 5}}) {
    const engine::Vec3 at = grid.CellAt(x, y)->Owner().transform.Position();
    // The spacing factor scales the board's own position too.
    EXPECT_NEAR(at.x, 1.02f * (cell * static_cast<float>(x) + grid.gridOffset.x + board.x), 1e-4f) << x << "," << y;
    EXPECT_NEAR(at.y, 1.02f * (grid.cellSize.y * static_cast<float>(y) + grid.gridOffset.y + board.y), 1e-4f);
    EXPECT_FLOAT_EQ(grid.CellAt(x, y)->Owner().transform.Rotation(), 0.f);
  }
  // The template's 1-unit sprite is drawn one cell large.
  EXPECT_NEAR(grid.CellAt(0, 0)->Owner().transform.LossyScale().x, cell, 1e-5f);
}

// Whatever the side, the cells share the board area: the far corners touch its edges (within the
// thin spacing gaps), every cell is drawn one cell large and the last cell is the far corner.
TEST_F(RectGridTest, EverySideTheSizePanelOffersFillsTheSameBoardArea) {
  auto& grid = world.Grid();
  const engine::Vec3 board = grid.Owner().transform.Position();
  for (int side : {5, 7, 9}) {
    SCOPED_TRACE(side);
    grid.GenrateBoard(side, side);
    ASSERT_EQ(grid.cells().Size(), static_cast<std::size_t>(side * side));
    EXPECT_EQ(world.Driver().emptyCells.Size(), static_cast<std::size_t>(side * side));
    EXPECT_EQ(grid.CellAt(side, 0), nullptr);
    const float cell = grid.gridSize.x / static_cast<float>(side);
    EXPECT_FLOAT_EQ(grid.cellSize.x, cell);
    const engine::Vec3 first = grid.CellAt(0, 0)->Owner().transform.Position();
    const engine::Vec3 last = grid.CellAt(side - 1, side - 1)->Owner().transform.Position();
    // Centres 1.02 cell apart; the board centre scaled by the same factor.
    EXPECT_NEAR(first.x - cell / 2, 1.02f * (board.x - grid.gridSize.x / 2) + 0.02f * cell / 2, 1e-3f);
    EXPECT_NEAR(last.y + cell / 2, 1.02f * (board.y + grid.gridSize.y / 2) - 0.02f * cell / 2, 1e-3f);
    EXPECT_NEAR(last.x - first.x, 1.02f * cell * static_cast<float>(side - 1), 1e-3f);
    EXPECT_NEAR(grid.CellAt(side - 1, side - 1)->Owner().transform.LossyScale().x, cell, 1e-5f);
  }
}

struct NeighbourCase {
  CubeIndex at;
  std::vector<std::string> expected;  // in directions order
};

TEST_F(RectGridTest, NeighboursFollowTheDirectionOrderAndSkipOffBoardOffsets) {
  const NeighbourCase cases[] = {
      {{0, 0}, {"[0,1]", "[1,0]", "[1,1]"}},
      {{6, 6}, {"[6,5]", "[5,6]", "[5,5]"}},
      {{6, 0}, {"[6,1]", "[5,0]", "[5,1]"}},
      {{3, 0}, {"[3,1]", "[4,0]", "[2,0]", "[4,1]", "[2,1]"}},
      {{0, 4}, {"[0,5]", "[0,3]", "[1,4]", "[1,5]", "[1,3]"}},
      {{3, 3}, {"[3,4]", "[3,2]", "[4,3]", "[2,3]", "[4,4]", "[2,2]", "[4,2]", "[2,4]"}},
  };
  auto& grid = world.Grid();
  for (const auto& c : cases) {
    EXPECT_EQ(Keys(grid.Neighbours(c.at)), c.expected) << c.at.ToString();
    EXPECT_EQ(Keys(grid.Neighbours(c.at.x, c.at.y)), c.expected);
    EXPECT_EQ(Keys(grid.Neighbours(*grid.CellAt(c.at))), c.expected);
    EXPECT_EQ(Keys(grid.NeighboursCell(*grid.CellAt(c.at))), c.expected);
  }
}

TEST_F(RectGridTest, OffBoardLookupsGiveNothing) {
  auto& grid = world.Grid();
  for (CubeIndex off : {CubeIndex{-1, 0}, CubeIndex{7, 0}, CubeIndex{0, 7}, CubeIndex{0, -1}, CubeIndex{-5, -5}}) {
    EXPECT_EQ(grid.CellAt(off), nullptr) << off.ToString();
    EXPECT_TRUE(grid.Neighbours(off).empty());
  }
  EXPECT_NE(grid.CellAt(6, 6), nullptr);
}

TEST_F(RectGridTest, CellInRangeVisitsTheHexShapedNeighbourhood) {
  auto& grid = world.Grid();
  const std::vector<std::string> centre = {"[2,3]", "[2,4]", "[3,2]", "[3,3]", "[3,4]", "[4,2]", "[4,3]"};
  EXPECT_EQ(Keys(grid.CellInRange(*grid.CellAt(3, 3), 1)), centre);
  EXPECT_EQ(Keys(grid.CellInRangeDict(*grid.CellAt(3, 3), 1)), centre);
  // In a corner the coordinates off the board are skipped.
  EXPECT_EQ(Keys(grid.CellInRange(*grid.CellAt(0, 0), 1)), (std::vector<std::string>{"[0,0]", "[0,1]", "[1,0]"}));
  EXPECT_EQ(grid.CellInRange(*grid.CellAt(3, 3), 3).size(), 37u);
  EXPECT_EQ(Keys(grid.CellInRange(*grid.CellAt(3, 3), 0)), (std::vector<std::string>{"[3,3]"}));
}

TEST_F(RectGridTest, ASecondBoardReplacesEveryCellOfTheFirst) {
  std::vector<engine::Ref<engine::GameObject>> old;
  for (const auto& [key, cell] : world.Grid().cells()) old.emplace_back(&cell->Owner());
  world.Put(3, 3, "S_Selector", "PlayerOne");
  ASSERT_EQ(world.Driver().filledCells.Size(), 1u);

  world.Grid().GenrateBoard(7, 7);

  for (const auto& ref : old) EXPECT_FALSE(ref) << "a cell of the first board survived";
  EXPECT_EQ(world.Grid().Owner().ChildCount(), 49u);
  EXPECT_EQ(world.Driver().filledCells.Size(), 0u);
  EXPECT_EQ(world.Driver().emptyCells.Size(), 49u);
  EXPECT_EQ(world.Grid().CellAt(3, 3)->Owner().Tag(), "EmptyCell");
}

TEST_F(RectGridTest, ClearGridDestroysAtOnceAndEmptiesEveryMap) {
  engine::Ref<engine::GameObject> cell = &world.Grid().CellAt(0, 0)->Owner();
  world.Grid().ClearGrid();
  EXPECT_FALSE(cell);  // gone before the end of the frame
  EXPECT_TRUE(world.Grid().cells().Empty());
  EXPECT_TRUE(world.Driver().allCells.Empty());
  EXPECT_TRUE(world.Driver().emptyCells.Empty());
  EXPECT_EQ(world.Grid().Owner().ChildCount(), 0u);
}

struct ZoomCase {
  engine::Vec2 screen;
  float size;
};

TEST(RectGridZoomTest, CameraHeightFollowsTheAspectWithAFixedWidth) {
  const ZoomCase cases[] = {
      {{720.f, 1280.f}, 8.127f},   // 9:16
      {{1080.f, 2340.f}, 9.905f},  // 9:19.5
      {{768.f, 1024.f}, 6.095f},   // 3:4
  };
  for (const auto& c : cases) {
    BoardWorld world(c.screen);
    world.runner->Step();
    auto* camera = engine::Camera::Main(world.Scene());
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->orthographicSize, c.size, 0.001f) << c.screen.x << "x" << c.screen.y;
    EXPECT_NEAR(camera->ViewSize(c.screen).x, 2.f * 1280.f / 280.f, 0.001f);
  }
}

TEST(RectGridZoomTest, FollowsAScreenThatChangesDuringAMatch) {
  BoardWorld world;
  world.StartMatch(false);
  world.runner->Device().screenSize = {1280.f, 720.f};
  world.runner->Step();
  EXPECT_NEAR(engine::Camera::Main(world.Scene())->orthographicSize, 1280.f / (1280.f / 720.f) / 280.f, 0.001f);
}

}  // namespace
}  // namespace game::test
