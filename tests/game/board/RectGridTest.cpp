#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardWorld.hpp"
#include "engine/scene/Camera.hpp"
#include "engine/scene/RectTransform.hpp"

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

// Window -> the rectangle the canvases and the camera share, the main canvas's size in canvas
// units, and the camera's orthographic size. Every window wider than 9:16 shows a 9:16 view between
// bars, so it keeps the game's zoom for 9:16 exactly; a longer window is filled, the canvas grows
// to 720 x H and the camera's height follows the view's aspect at the same width.
struct ViewCase {
  const char* name;
  engine::Vec2 screen;
  engine::Rect view;
  engine::Vec2 canvas;
  float size;
};

constexpr float kNineBySixteen = 1280.f / (720.f / 1280.f) / 280.f;  // 8.127

const ViewCase kViewCases[] = {
    {"9:16", {720.f, 1280.f}, {0.f, 0.f, 720.f, 1280.f}, {720.f, 1280.f}, kNineBySixteen},
    {"landscape", {1280.f, 720.f}, {437.5f, 0.f, 405.f, 720.f}, {720.f, 1280.f}, kNineBySixteen},
    {"3:4", {768.f, 1024.f}, {96.f, 0.f, 576.f, 1024.f}, {720.f, 1280.f}, kNineBySixteen},
    {"10:16", {800.f, 1280.f}, {40.f, 0.f, 720.f, 1280.f}, {720.f, 1280.f}, kNineBySixteen},
    {"9:19.5", {1080.f, 2340.f}, {0.f, 0.f, 1080.f, 2340.f}, {720.f, 1560.f}, 9.905f},
    {"9:20", {1080.f, 2400.f}, {0.f, 0.f, 1080.f, 2400.f}, {720.f, 1600.f}, 10.159f},
};

bool Inside(engine::Rect outer, engine::Rect inner) {
  constexpr float kSlack = 0.5f;
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.width <= outer.x + outer.width + kSlack && inner.y + inner.height <= outer.y + outer.height + kSlack;
}

// A world object's square of `side` scene units around its position, on the screen.
engine::Rect ScreenSquare(const engine::Camera& camera, const engine::GameObject& object, float side, engine::Vec2 screen) {
  const engine::Vec2 centre = camera.WorldToScreen(object.transform.Position(), screen);
  const float pixels = side * camera.PixelsPerUnit(screen);
  return {centre.x - pixels / 2.f, centre.y - pixels / 2.f, pixels, pixels};
}

TEST(RectGridZoomTest, WorldAndCanvasShareOneViewAndTheBoardAndPickerStayInIt) {
  float boardWidthInCanvasUnits = 0.f;
  for (const ViewCase& c : kViewCases) {
    SCOPED_TRACE(c.name);
    BoardWorld world(c.screen);
    world.StartMatch(true);
    world.runner->Step();
    auto* camera = engine::Camera::Main(world.Scene());
    ASSERT_NE(camera, nullptr);
    const engine::Rect view = camera->ViewRect(c.screen);
    EXPECT_NEAR(view.x, c.view.x, 0.01f);
    EXPECT_NEAR(view.y, c.view.y, 0.01f);
    EXPECT_NEAR(view.width, c.view.width, 0.01f);
    EXPECT_NEAR(view.height, c.view.height, 0.01f);
    const auto* canvas = world.Scene().Find("MainCanvas")->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->View(c.screen).rect, view) << "the canvas and the camera share the rectangle";
    EXPECT_NEAR(canvas->Size(c.screen).x, c.canvas.x, 0.01f);
    EXPECT_NEAR(canvas->Size(c.screen).y, c.canvas.y, 0.01f);
    EXPECT_NEAR(camera->orthographicSize, c.size, 0.001f);
    EXPECT_NEAR(camera->ViewSize(c.screen).x, 2.f * 1280.f / 280.f, 0.001f);

    // Every cell, whole, and both letter buttons lie inside the view.
    const auto& grid = world.Grid();
    for (const auto& [key, cell] : grid.cells())
      EXPECT_TRUE(Inside(view, ScreenSquare(*camera, cell->Owner(), grid.cellSize.x, c.screen))) << key;
    for (const char* button : {"SelectionBox/SButton", "SelectionBox/OButton"})
      EXPECT_TRUE(Inside(view, ScreenSquare(*camera, *world.runner->Resolve(button), 1.3f, c.screen))) << button;

    // The board keeps its width relative to the canvas and its place at the view's centre line.
    const engine::Vec2 left = camera->WorldToScreen(world.CellAt(0, 3).Owner().transform.Position(), c.screen);
    const engine::Vec2 right = camera->WorldToScreen(world.CellAt(6, 3).Owner().transform.Position(), c.screen);
    EXPECT_NEAR((left.x + right.x) / 2.f, view.x + view.width / 2.f, 0.5f);
    const float width = (right.x - left.x) / canvas->ScaleFactor(c.screen);
    if (boardWidthInCanvasUnits == 0.f) boardWidthInCanvasUnits = width;
    EXPECT_NEAR(width, boardWidthInCanvasUnits, 0.05f);
  }
}

// Taps reach the world through the same view: the picker and the corner cells take them on a
// landscape window, and again after the window turns into a tall phone in the middle of the match.
TEST(RectGridZoomTest, TapsHitTheBoardThroughTheViewBeforeAndAfterAResize) {
  BoardWorld world({1280.f, 720.f});
  world.StartMatch(false);
  world.runner->Step();
  world.TapLetter("S");
  world.TapCell(0, 0);
  EXPECT_EQ(world.CellAt(0, 0).Owner().Tag(), AllTags::PlayerOne);
  EXPECT_EQ(world.CellAt(0, 0).celltype, "S_Selector");

  world.runner->Device().screenSize = {1080.f, 2400.f};
  world.runner->Step();
  EXPECT_NEAR(engine::Camera::Main(world.Scene())->orthographicSize, 10.159f, 0.001f);
  world.TapLetter("O");
  world.TapCell(6, 6);
  EXPECT_EQ(world.CellAt(6, 6).Owner().Tag(), AllTags::PlayerTwo);
  EXPECT_EQ(world.CellAt(6, 6).celltype, "O_Selector");
}

TEST(RectGridZoomTest, FollowsAScreenThatChangesDuringAMatch) {
  BoardWorld world;
  world.StartMatch(false);
  world.runner->Device().screenSize = {1080.f, 2340.f};
  world.runner->Step();
  EXPECT_NEAR(engine::Camera::Main(world.Scene())->orthographicSize, 9.905f, 0.001f);
  // Wider than 9:16 the view is 9:16 again, between bars, with the game's own zoom.
  world.runner->Device().screenSize = {1280.f, 720.f};
  world.runner->Step();
  EXPECT_NEAR(engine::Camera::Main(world.Scene())->orthographicSize, kNineBySixteen, 0.001f);
}

}  // namespace
}  // namespace game::test
