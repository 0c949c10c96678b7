#include <gtest/gtest.h>

#include "engine/scene/Camera.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/ScreenView.hpp"
#include "support/engine/UiWorld.hpp"

namespace {

using engine::Rect;
using engine::ScreenView;
using engine::Vec2;

constexpr Vec2 kReference{720.f, 1280.f};

struct ViewCase {
  const char* name;
  Vec2 screen;
  Rect rect;     // where the view sits on the screen
  Vec2 canvas;   // the layout's size in canvas units
  float scale;   // pixels per canvas unit
};

// Wider than 9:16 keeps bars; longer than 9:16 grows the canvas to 720 x H and fills the screen.
const ViewCase kViewCases[] = {
    {"the reference itself", {720, 1280}, {0, 0, 720, 1280}, {720, 1280}, 1.f},
    {"9:16, smaller", {405, 720}, {0, 0, 405, 720}, {720, 1280}, 0.5625f},
    {"9:16, high density", {1080, 1920}, {0, 0, 1080, 1920}, {720, 1280}, 1.5f},
    {"landscape", {1280, 720}, {437.5f, 0, 405, 720}, {720, 1280}, 0.5625f},
    {"3:4 tablet", {768, 1024}, {96, 0, 576, 1024}, {720, 1280}, 0.8f},
    {"10:16", {800, 1280}, {40, 0, 720, 1280}, {720, 1280}, 1.f},
    {"square", {1000, 1000}, {218.75f, 0, 562.5f, 1000}, {720, 1280}, 0.78125f},
    {"9:20 phone", {1080, 2400}, {0, 0, 1080, 2400}, {720, 1600}, 1.5f},
    {"9:19.5 phone", {1080, 2340}, {0, 0, 1080, 2340}, {720, 1560}, 1.5f},
    {"a little taller than 9:16", {720, 1300}, {0, 0, 720, 1300}, {720, 1300}, 1.f},
};

TEST(ScreenViewTest, WideScreensLetterboxAndLongerOnesGrowTheCanvas) {
  for (const ViewCase& c : kViewCases) {
    SCOPED_TRACE(c.name);
    const ScreenView view = ScreenView::For(c.screen, kReference);
    EXPECT_NEAR(view.rect.x, c.rect.x, 1e-3f);
    EXPECT_NEAR(view.rect.y, c.rect.y, 1e-3f);
    EXPECT_NEAR(view.rect.width, c.rect.width, 1e-3f);
    EXPECT_NEAR(view.rect.height, c.rect.height, 1e-3f);
    EXPECT_NEAR(view.size.x, c.canvas.x, 1e-2f);
    EXPECT_NEAR(view.size.y, c.canvas.y, 1e-2f);
    EXPECT_NEAR(view.scale, c.scale, 1e-5f);
    // The canvas fills the view exactly and keeps its width of 720 units.
    EXPECT_NEAR(view.size.x * view.scale, view.rect.width, 1e-2f);
    EXPECT_NEAR(view.size.y * view.scale, view.rect.height, 1e-2f);
    EXPECT_FLOAT_EQ(view.size.x, 720.f);
    // Screen and canvas units map back and forth through the same rectangle.
    const Vec2 corner = view.ToUnits({view.rect.x + view.rect.width, view.rect.y + view.rect.height});
    EXPECT_NEAR(corner.x, view.size.x, 1e-2f);
    EXPECT_NEAR(corner.y, view.size.y, 1e-2f);
    const Rect back = view.ToScreen({0.f, 0.f, view.size.x, view.size.y});
    EXPECT_NEAR(back.x, view.rect.x, 1e-3f);
    EXPECT_NEAR(back.width, view.rect.width, 1e-2f);
  }
}

TEST(ScreenViewTest, ALandscapeReferenceGrowsAlongItsWidth) {
  const ScreenView wide = ScreenView::For({2400, 1080}, {1280, 720});
  EXPECT_EQ(wide.rect, (Rect{0, 0, 2400, 1080}));
  EXPECT_NEAR(wide.size.x, 1600.f, 1e-2f);
  EXPECT_FLOAT_EQ(wide.size.y, 720.f);
  const ScreenView tall = ScreenView::For({1080, 1080}, {1280, 720});
  EXPECT_NEAR(tall.rect.y, (1080.f - 607.5f) / 2.f, 1e-3f);
  EXPECT_EQ(tall.size, (Vec2{1280, 720}));
}

TEST(ScreenViewTest, NoReferenceOrNoScreenIsTheWholeScreenAtOnePixelPerUnit) {
  const ScreenView free = ScreenView::For({300, 400}, {0, 0});
  EXPECT_EQ(free.rect, (Rect{0, 0, 300, 400}));
  EXPECT_EQ(free.size, (Vec2{300, 400}));
  EXPECT_EQ(free.scale, 1.f);
  const ScreenView none = ScreenView::For({0, 0}, kReference);
  EXPECT_EQ(none.rect, (Rect{0, 0, 0, 0}));
  EXPECT_EQ(none.ToUnits({5, 5}), (Vec2{5, 5}));
}

// On a tall phone the canvas is 720 x 1600: a box anchored to the top edge sits at the top of the
// screen, a stretched one covers the screen, and a centred 720 x 1280 box keeps its size in the middle.
TEST(ScreenViewTest, AnchorsFollowTheGrownCanvasToTheScreenEdges) {
  enginetest::UiWorld world;
  engine::GameObject* canvas = world.MakeCanvas("Canvas");
  const auto box = [&](const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size) {
    auto* rect = world.scene.CreateObject(name, canvas)->AddComponent<engine::RectTransform>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->pivot = pivot;
    rect->sizeDelta = size;
    return rect;
  };
  const auto* top = box("TopBar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 120});
  const auto* bottom = box("BottomBar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 120});
  const auto* stretched = box("Background", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
  const auto* centred = box("Middle", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {720, 1280});

  const Vec2 phone{1080, 2400};
  EXPECT_EQ(top->ScreenRect(phone), (Rect{0, 2220, 1080, 180}));
  EXPECT_EQ(bottom->ScreenRect(phone), (Rect{0, 0, 1080, 180}));
  EXPECT_EQ(stretched->ScreenRect(phone), (Rect{0, 0, 1080, 2400}));
  EXPECT_EQ(centred->ScreenRect(phone), (Rect{0, 240, 1080, 1920}));
  const auto* canvasComponent = canvas->GetComponent<engine::Canvas>();
  EXPECT_EQ(canvasComponent->ScreenToCanvas({1080, 2400}, phone), (Vec2{720, 1600}));

  // A landscape window keeps the bars: the top bar ends at the view's top, inside the view's width.
  const Vec2 landscape{1280, 720};
  const Rect bar = top->ScreenRect(landscape);
  EXPECT_NEAR(bar.x, 437.5f, 1e-3f);
  EXPECT_NEAR(bar.width, 405.f, 1e-3f);
  EXPECT_NEAR(bar.y + bar.height, 720.f, 1e-3f);
}

}  // namespace
