/*
 * Checks the grid's placement arithmetic. The fixture builds a grid with known cell size, spacing
 * and padding; tests set a constraint, call Arrange or ColumnCount directly with a screen size,
 * and compare positions and heights worked out by hand. No frames are run, so a change to the
 * layout shows after the next Arrange. The last tests load the settings from a bag and count the
 * errors.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/GridLayout.hpp"
#include "support/engine/TestBag.hpp"
#include "support/engine/UiWorld.hpp"

namespace {

using engine::GameObject;
using engine::GridLayout;
using engine::RectTransform;
using engine::Vec2;
using enginetest::UiWorld;

// A 700-wide grid box with a top pivot, anchored to the top of the canvas, with n children.
class GridLayoutTest : public ::testing::Test {
 protected:
  // Appends to cells and replaces the other pointers, so a second call needs the old canvas
  // destroyed and the list cleared first.
  void Build(int children) {
    auto* canvas = world.MakeCanvas("Canvas");
    grid = world.scene.CreateObject("Grid", canvas);
    box = grid->AddComponent<RectTransform>();
    box->anchorMin = {0.f, 1.f};
    box->anchorMax = {0.f, 1.f};
    box->pivot = {0.f, 1.f};
    box->sizeDelta = {700.f, 50.f};
    layout = grid->AddComponent<GridLayout>();
    layout->cellSize = {200.f, 100.f};
    layout->spacing = {10.f, 20.f};
    // The order is left, right, top, bottom: the first cell starts at x = 15 and y = -30.
    layout->padding = {15.f, 5.f, 30.f, 40.f};
    // The odd starting box makes it visible whether Arrange moved a child or left it alone.
    for (int i = 0; i < children; ++i) cells.push_back(world.MakeBox("Cell", grid, {1, 2, 3, 4}));
  }
  Vec2 At(std::size_t i) const { return cells[i]->GetComponent<RectTransform>()->AnchoredPosition(); }

  UiWorld world;
  GameObject* grid = nullptr;
  RectTransform* box = nullptr;
  GridLayout* layout = nullptr;
  std::vector<GameObject*> cells;
};

TEST_F(GridLayoutTest, ThreeFixedColumnsWithSpacingAndPadding) {
  Build(5);
  layout->constraint = GridLayout::Constraint::FixedColumnCount;
  layout->constraintCount = 3;
  layout->Arrange(UiWorld::kScreen);
  // A column step is 200 + 10 = 210, giving x = 15, 225 and 435. A row step is 100 + 20 = 120,
  // giving y = -30 and -150; y is negative because it counts down from the grid's top.
  const std::vector<Vec2> expected = {{15, -30}, {225, -30}, {435, -30}, {15, -150}, {225, -150}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(At(i), expected[i]);
    auto* cell = cells[i]->GetComponent<RectTransform>();
    EXPECT_EQ(cell->sizeDelta, (Vec2{200, 100}));
    EXPECT_EQ(cell->anchorMin, (Vec2{0, 1}));
    EXPECT_EQ(cell->anchorMax, (Vec2{0, 1}));
    EXPECT_EQ(cell->pivot, (Vec2{0, 1}));
  }
  // The second row's first cell has its upper-left corner at padding + one row below the grid's top.
  const engine::Rect cellRect = cells[3]->GetComponent<RectTransform>()->CanvasRect(UiWorld::kScreen);
  EXPECT_FLOAT_EQ(cellRect.x, 15.f);
  EXPECT_FLOAT_EQ(cellRect.y + cellRect.height, 1280.f - 150.f);
}

TEST_F(GridLayoutTest, HiddenChildrenTakeNoCell) {
  Build(4);
  layout->constraint = GridLayout::Constraint::FixedColumnCount;
  layout->constraintCount = 3;
  cells[1]->SetActive(false);
  layout->Arrange(UiWorld::kScreen);
  EXPECT_EQ(At(0), (Vec2{15, -30}));
  // The third child moves up into the second column, since the hidden one is skipped and leaves no
  // gap.
  EXPECT_EQ(At(2), (Vec2{225, -30}));
  EXPECT_EQ(At(3), (Vec2{435, -30}));
  EXPECT_EQ(At(1), (Vec2{1, 2}));  // untouched
}

TEST_F(GridLayoutTest, FlexibleFitsAsManyColumnsAsTheWidthHolds) {
  struct Case {
    float width;
    int columns;
  };
  // The padding takes 20 of the width; three columns need 3 * 200 + 2 * 10 = 620 of the rest.
  const Case cases[] = {{700, 3}, {640, 3}, {639, 2}, {100, 1}};
  Build(0);
  // At 640 exactly 620 remain and three columns just fit; at 639 one is dropped. At 100 not even
  // one cell fits, but the count never falls below one in this table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    box->sizeDelta.x = c.width;
    EXPECT_EQ(layout->ColumnCount(UiWorld::kScreen), c.columns);
  }
}

TEST_F(GridLayoutTest, FitContentHeightFollowsTheRows) {
  struct Case {
    int children;
    float height;
  };
  // 30 + 40 of padding, 100 a row, 20 between rows; three columns.
  const Case cases[] = {{0, 70}, {3, 170}, {4, 290}, {7, 410}};
  // Four children need two rows: 70 + 2 * 100 + 20 = 290. Seven need three: 70 + 3 * 100 + 2 * 20
  // = 410. With no children the padding alone remains.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    world.scene.DestroyImmediate(world.scene.Find("Canvas"));
    // These pointers died with the canvas and must not be mixed with the new cells.
    cells.clear();
    Build(c.children);
    layout->constraint = GridLayout::Constraint::FixedColumnCount;
    layout->constraintCount = 3;
    layout->fitContentHeight = true;
    layout->Arrange(UiWorld::kScreen);
    EXPECT_FLOAT_EQ(box->Size(UiWorld::kScreen).y, c.height);
  }
}

TEST_F(GridLayoutTest, FitContentHeightWorksForAStretchedBox) {
  Build(4);
  box->anchorMin = {0.f, 0.f};  // stretched over the canvas height: sizeDelta is what remains
  layout->constraint = GridLayout::Constraint::FixedColumnCount;
  layout->constraintCount = 3;
  layout->fitContentHeight = true;
  layout->Arrange(UiWorld::kScreen);
  // The anchors already span the canvas's 1280, so reaching 290 takes a sizeDelta of 290 - 1280 =
  // -990; writing the plain height there would give 1570.
  EXPECT_FLOAT_EQ(box->Size(UiWorld::kScreen).y, 290.f);
}

TEST(GridLayout, LoadsItsSettings) {
  GridLayout layout;
  enginetest::TestBag bag;
  bag.Set("cellSize", std::vector<double>{120, 80})
      .Set("padding", std::vector<double>{1, 2, 3, 4})
      .Set("constraint", "fixedColumnCount")
      .Set("constraintCount", 3)
      .Set("startCorner", "upperLeft")
      .Set("fitContentHeight", true);
  layout.Load(bag);
  EXPECT_TRUE(bag.errors.empty());
  EXPECT_EQ(layout.cellSize, (Vec2{120, 80}));
  // Third in the list, after left and right.
  EXPECT_EQ(layout.padding.top, 3.f);
  EXPECT_EQ(layout.constraint, GridLayout::Constraint::FixedColumnCount);
  EXPECT_TRUE(layout.fitContentHeight);
}

TEST(GridLayout, UnsupportedCornerOrBadPaddingIsALoadError) {
  // A new layout and bag for either key keeps the error counts apart, so one bad value must give
  // exactly one error.
  for (auto* key : {"startCorner", "padding"}) {
    SCOPED_TRACE(key);
    GridLayout layout;
    enginetest::TestBag bag;
    if (std::string(key) == "padding") {
      bag.Set(key, std::vector<double>{1, 2});
    } else {
      bag.Set(key, "lowerRight");
    }
    layout.Load(bag);
    EXPECT_EQ(bag.errors.size(), 1u);
  }
}

}  // namespace
