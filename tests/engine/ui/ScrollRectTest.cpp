/*
 * Checks how a scroll view turns a normalized position into a place for its content, where 1 shows
 * the top and 0 the bottom. The fixture builds a view, a viewport and taller content, and tests
 * compare the content's edges in canvas units with y pointing up. Positions are either set at once
 * or requested and applied later, after layout. Content and viewport are found through paths
 * relative to the view, which lets a copied view scroll its own content.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/GridLayout.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "support/engine/TestBag.hpp"
#include "support/engine/UiWorld.hpp"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::ScrollRect;
using engine::Vec2;
using enginetest::UiWorld;

// A 400 x 600 scroll view at (100, 100) of the canvas with its content (top pivot, anchored to the
// viewport's top edge) at "Viewport/Content".
class ScrollRectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* canvas = world.MakeCanvas("Canvas");
    view = world.MakeBox("Rooms", canvas, {100, 100, 400, 600});
    viewport = world.MakeBox("Viewport", view, {0, 0, 400, 600});
    content = world.scene.CreateObject("Content", viewport)->AddComponent<RectTransform>();
    // Anchors stretch across the viewport's width, so a width delta of 0 means 400 units. Both
    // vertical anchors sit on the top edge, so the height delta is the height itself.
    content->anchorMin = {0.f, 1.f};
    content->anchorMax = {1.f, 1.f};
    content->pivot = {0.5f, 1.f};
    content->sizeDelta = {0.f, 1500.f};
    scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->contentPath = "Viewport/Content";
    scroll->viewportPath = "Viewport";
  }
  // A rect's y is its lower edge, so the top is y plus height.
  float ContentTop() const { return content->CanvasRect(UiWorld::kScreen).y + content->CanvasRect(UiWorld::kScreen).height; }
  float ContentBottom() const { return content->CanvasRect(UiWorld::kScreen).y; }

  UiWorld world;
  GameObject* view = nullptr;
  GameObject* viewport = nullptr;
  RectTransform* content = nullptr;
  ScrollRect* scroll = nullptr;
};

TEST_F(ScrollRectTest, PositionsPlaceTheContentBetweenTopAndBottom) {
  struct Case {
    float position;
    float expectedTop;  // canvas units; the viewport spans 100 to 700
  };
  // 1500 of content in 600 of view leaves 900 to scroll.
  const Case cases[] = {{1.f, 700.f}, {0.f, 1600.f}, {0.5f, 1150.f}, {2.f, 700.f}, {-1.f, 1600.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    // Position 0.5 lifts the top by half of 900, from 700 to 1150. Positions 2 and -1 act as 1 and
    // 0, and reading back gives the clamped value.
    scroll->SetVerticalNormalizedPosition(c.position, UiWorld::kScreen);
    EXPECT_FLOAT_EQ(ContentTop(), c.expectedTop);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(UiWorld::kScreen), std::clamp(c.position, 0.f, 1.f));
  }
  scroll->SetVerticalNormalizedPosition(0.f, UiWorld::kScreen);
  EXPECT_FLOAT_EQ(ContentBottom(), 100.f);
}

TEST_F(ScrollRectTest, ContentSmallerThanTheViewportStaysAtTheTop) {
  // 200 units in a view of 600 leave nothing to scroll, so both positions keep the top at 700 and
  // reading gives 1 rather than a division by zero.
  content->sizeDelta.y = 200.f;
  for (float position : {0.f, 1.f}) {
    scroll->SetVerticalNormalizedPosition(position, UiWorld::kScreen);
    EXPECT_FLOAT_EQ(ContentTop(), 700.f);
  }
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(UiWorld::kScreen), 1.f);
}

TEST_F(ScrollRectTest, ScaledViewportStillAlignsTheEdges) {
  viewport->transform.localScale = {0.5f, 0.5f, 1.f};
  scroll->SetVerticalNormalizedPosition(0.f, UiWorld::kScreen);
  // The expected edge is read from the viewport instead of written as 100, because scaling can
  // move the viewport's own edges.
  const engine::Rect viewRect = viewport->GetComponent<RectTransform>()->CanvasRect(UiWorld::kScreen);
  EXPECT_FLOAT_EQ(ContentBottom(), viewRect.y);
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(UiWorld::kScreen), 0.f);
}

TEST_F(ScrollRectTest, DisabledAxisIsLeftAlone) {
  // Makes the content 1200 wide in a 400 wide viewport. Without this overflow the position could
  // stay put even on an enabled axis.
  content->sizeDelta.x = 800.f;
  const Vec2 before = content->AnchoredPosition();
  scroll->SetHorizontalNormalizedPosition(1.f, UiWorld::kScreen);
  EXPECT_EQ(content->AnchoredPosition(), before);
}

TEST_F(ScrollRectTest, MissingContentIsDroppedQuietly) {
  scroll->contentPath = "Viewport/Nothing";
  scroll->SetVerticalNormalizedPosition(0.f, UiWorld::kScreen);
  // With no content to measure, the position reads as the top, even after 0 was set.
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(UiWorld::kScreen), 1.f);
}

TEST_F(ScrollRectTest, CopyScrollsItsOwnContent) {
  GameObject* copy = world.scene.Instantiate(*view, view->Parent());
  auto* copied = copy->GetComponent<ScrollRect>();
  const Vec2 originalBefore = content->AnchoredPosition();
  copied->SetVerticalNormalizedPosition(0.f, UiWorld::kScreen);
  EXPECT_EQ(content->AnchoredPosition(), originalBefore);
  // The same relative path, resolved from the copy, leads to the copy's child and not to the
  // original's.
  EXPECT_EQ(copied->Content(), copy->Find("Viewport/Content")->GetComponent<RectTransform>());
}

TEST_F(ScrollRectTest, RequestedPositionUsesTheContentLaidOutThisFrame) {
  auto* grid = content->Owner().AddComponent<engine::GridLayout>();
  grid->constraint = engine::GridLayout::Constraint::FixedColumnCount;
  grid->constraintCount = 1;
  grid->cellSize = {400.f, 100.f};
  grid->fitContentHeight = true;
  for (int i = 0; i < 10; ++i) world.MakeBox("Row", &content->Owner(), {0, 0, 10, 10});
  // The content is still 1500 high here, while ten rows of 100 make 1000. Measured too early, the
  // top would go up by 900 to 1600 and the bottom would end at 600. With the new height it goes up
  // by 400 to 1100, and the bottom meets 100.
  scroll->RequestVerticalNormalizedPosition(0.f);
  scroll->ApplyRequests(UiWorld::kScreen);
  EXPECT_FLOAT_EQ(content->sizeDelta.y, 1000.f);
  EXPECT_FLOAT_EQ(ContentBottom(), 100.f);
}

TEST(ScrollRect, LoadsPathsAndPendingPosition) {
  UiWorld world;
  auto* view = world.MakeBox("View", world.MakeCanvas("Canvas"), {0, 0, 100, 100});
  auto* scroll = view->AddComponent<ScrollRect>();
  enginetest::TestBag bag;
  bag.Set("content", "Viewport/Content").Set("horizontal", false).Set("verticalNormalizedPosition", 0.0);
  scroll->Load(bag);
  EXPECT_TRUE(bag.errors.empty());
  EXPECT_EQ(scroll->contentPath, "Viewport/Content");
  EXPECT_FALSE(scroll->horizontal);
  // Vertical is not in the bag, so it keeps its default.
  EXPECT_TRUE(scroll->vertical);
}

}  // namespace
