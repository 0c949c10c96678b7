#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/Camera.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Utf8.hpp"
#include "platform/headless/HeadlessDevice.hpp"
#include "platform/sdl/Renderer.hpp"
#include "platform/sdl/SdlHandles.hpp"
#include "platform/sdl/TextCache.hpp"
#include "support/engine/TempFolder.hpp"

namespace platform::sdl {
namespace {

// A 50 x 50 green square; as a sprite at 100 pixels per unit it is half a scene unit wide.
constexpr const char* kWhiteSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="50"><rect width="50" height="50" fill="#ffffff"/></svg>)";
constexpr const char* kGreenSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="50"><rect width="50" height="50" fill="#00ff00"/></svg>)";

// The scene is drawn on a 300 x 400 surface. The camera, with no reference size of its own, looks
// through the whole surface: 4 units of height (100 pixels per unit) and 3 of width. The canvas's reference of 100 x 200 is scaled by 2 to 200 x 400 and centred,
// so canvas x 0 is pixel 50 and 50-pixel bars stay on each side.
constexpr const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
    "components": [{"type": "Camera", "orthographicSize": 2, "backgroundColor": "#000080", "referenceSize": [0, 0]}]},
  {"name": "Green", "position": [1, 1, 0],
    "components": [{"type": "SpriteRenderer", "sprite": "Sprites/Green"}]},
  {"name": "Rotated", "position": [-1, -0.5, 0], "rotation": 45, "scale": [2, 0.4, 1],
    "components": [{"type": "SpriteRenderer", "sprite": "Sprites/White", "color": [1, 0, 0, 1]}]},
  {"name": "Over", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Canvas", "sortingOrder": 3, "referenceSize": [100, 200]}],
    "children": [
      {"name": "Cover", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [10, 30], "anchoredPosition": [20, 10]},
          {"type": "Image", "color": "#FFFFFF"}]}]},
  {"name": "UI", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Canvas", "sortingOrder": 0, "referenceSize": [100, 200]}],
    "children": [
      {"name": "Box", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [20, 30], "anchoredPosition": [10, 10]},
          {"type": "Image", "color": "#FF0000"}]},
      {"name": "Wide", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "sizeDelta": [400, 10], "anchoredPosition": [0, 0]},
          {"type": "Image", "color": "#FF00FF"}]},
      {"name": "Pie", "components": [
          {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [40, 40], "anchoredPosition": [0, 0]},
          {"type": "Image", "color": "#FFFF00", "imageType": "filled", "fillMethod": "radial360", "fillAmount": 0.25, "fillOrigin": 0, "fillClockwise": true}]},
      {"name": "Bar", "components": [
          {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [40, 10], "anchoredPosition": [0, 0]},
          {"type": "Image", "color": "#00FFFF", "imageType": "filled", "fillMethod": "horizontal", "fillAmount": 0.5, "fillOrigin": 0}]},
      {"name": "Hidden", "active": false, "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Image", "color": "#FFFFFF"}]},
      {"name": "Missing", "components": [
          {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "sizeDelta": [20, 20], "anchoredPosition": [0, 0]},
          {"type": "Image", "color": "#FFFFFF", "sprite": "Sprites/NoSuchPicture"}]},
      {"name": "Scroll", "components": [
          {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [40, 20], "anchoredPosition": [0, -40]},
          {"type": "ScrollRect", "content": "Content", "vertical": true, "horizontal": false}],
        "children": [
          {"name": "Content", "components": [
              {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [40, 60], "anchoredPosition": [0, 0]},
              {"type": "Image", "color": "#FF8000"}]}]},
      {"name": "Label", "components": [
          {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [90, 30], "anchoredPosition": [0, 40]},
          {"type": "Text", "text": "WWW", "fontSize": 12, "color": "#FFFFFF", "alignment": "left", "bold": true}]},
      {"name": "FitLabel", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [40, 20], "anchoredPosition": [50, 10]},
          {"type": "Text", "text": "WWWWWWWWWWWW", "fontSize": 12, "color": "#FFFFFF", "alignment": "left", "bold": true, "fit": true}]}
    ]}
]})";

struct Rgb {
  int r, g, b;
};

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    folder.Write("Sprites/Green.svg", kGreenSvg);
    folder.Write("Sprites/White.svg", kWhiteSvg);
    folder.Write("scene.json", kScene);
    surface.reset(SDL_CreateRGBSurfaceWithFormat(0, 300, 400, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(surface);
    sdlRenderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
    ASSERT_TRUE(sdlRenderer) << SDL_GetError();
    auto device = std::make_unique<HeadlessDevice>();
    device->screenSize = {300, 400};
    engine::EngineOptions options;
    options.device = std::move(device);
    options.assetsDir = folder.Path().string();
    engine = std::make_unique<engine::Engine>(std::move(options));
    const auto loaded = engine->LoadScene("scene.json");
    ASSERT_TRUE(loaded) << loaded.error();
    renderer = std::make_unique<Renderer>(sdlRenderer.get(), TextCache::FindFonts({SOS_FONT_DIR}));
    engine::Log::SetSink([this](engine::LogLevel, std::string_view line) { logLines.emplace_back(line); });
    engine::Log::SetVerbose(true);
  }
  void TearDown() override {
    renderer.reset();
    engine.reset();
    engine::Log::Reset();
    TTF_Quit();
  }

  void Draw() {
    renderer->Draw(engine->GetScene());
    SDL_RenderPresent(sdlRenderer.get());
  }
  // Drawing coordinates: origin at the top left, as in the picture.
  Rgb At(int x, int y) const {
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    const Uint8* p = row + x * 4;
    return {p[0], p[1], p[2]};
  }
  void ExpectColour(int x, int y, Rgb want, const char* what) const {
    const Rgb got = At(x, y);
    EXPECT_NEAR(got.r, want.r, 40) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, 40) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, 40) << what << " at " << x << "," << y;
  }

  enginetest::TempFolder folder;
  SurfaceHandle surface;
  RendererHandle sdlRenderer;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<Renderer> renderer;
  std::vector<std::string> logLines;
};

constexpr Rgb kNavy{0, 0, 128};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kCyan{0, 255, 255};
constexpr Rgb kMagenta{255, 0, 255};
constexpr Rgb kOrange{255, 128, 0};

TEST_F(RendererTest, WorldSpritesLandWhereTheCameraSeesThem) {
  Draw();
  // Green at world (1, 1): x = (1/3 + 1/2) * 300 = 250, y up = (1/4 + 1/2) * 400 = 300, so 100 from
  // the top; half a unit is 50 pixels across.
  ExpectColour(250, 100, kGreen, "sprite centre");
  ExpectColour(250 + 20, 100 - 20, kGreen, "inside the sprite");
  ExpectColour(250 + 35, 100, kNavy, "past the sprite's edge");
  ExpectColour(5, 5, kNavy, "background");
}

TEST_F(RendererTest, TheWorldSharesTheCanvasLetterboxAndStopsAtItsBars) {
  // With the canvases' reference the camera looks through their box, x 50..250: 2 units wide at the
  // same 100 pixels per unit, centred on the surface.
  engine::Camera::Main(engine->GetScene())->referenceSize = {100, 200};
  Draw();
  // Green at world (1, 1) is centred on the box's right edge, x 250: its left half shows, its
  // right half would lie in the bar.
  ExpectColour(240, 100, kGreen, "sprite, inside the box");
  ExpectColour(262, 100, kNavy, "sprite, cut at the right bar");
  // The red bar at world (-1, -0.5) is centred on the left edge, x 50.
  ExpectColour(50 + 25, 250 - 25, kRed, "bar, inside the box");
  ExpectColour(50 - 25, 250 + 25, kNavy, "bar, cut at the left bar");
}

TEST_F(RendererTest, RotationIsCounterClockwiseAndColourTints) {
  Draw();
  // "Rotated" is a white 1 x 0.2 unit bar (100 x 20 pixels) tinted red at world (-1, -0.5), i.e.
  // pixel (50, 250) from the top, turned 45 degrees counter-clockwise: it runs from lower left to
  // upper right on screen.
  ExpectColour(50, 250, kRed, "bar centre, tinted red");
  ExpectColour(50 + 25, 250 - 25, kRed, "up and right along the bar");
  ExpectColour(50 - 25, 250 + 25, kRed, "down and left along the bar");
  ExpectColour(50 + 25, 250 + 25, kNavy, "down and right is off a counter-clockwise bar");
  ExpectColour(50 - 25, 250 - 25, kNavy, "up and left is off a counter-clockwise bar");
}

TEST_F(RendererTest, CanvasBoxesAreScaledLetterboxedAndFlippedToTheTopOrigin) {
  Draw();
  // Box: canvas (10..30, 10..40) -> pixels x 70..110, y up 20..80 -> from the top 320..380.
  ExpectColour(75, 350, kRed, "box, left part");
  ExpectColour(75, 325, kRed, "box, near its top");
  ExpectColour(75, 385, kNavy, "just under the box");
  ExpectColour(65, 350, kNavy, "just left of the box");
}

TEST_F(RendererTest, HigherCanvasesDrawOnTopWhateverTheirOrderInTheScene) {
  Draw();
  // Cover (on the canvas of order 3, listed first) spans canvas x 20..30 over the Box's right half.
  ExpectColour(100, 350, kWhite, "cover over the box");
  ExpectColour(75, 350, kRed, "box where not covered");
}

TEST_F(RendererTest, CanvasContentIsClippedToTheLetterbox) {
  Draw();
  // "Wide" runs 400 canvas units right from the left edge, far past the canvas; it stops at x 250.
  ExpectColour(150, 200, kMagenta, "wide bar inside the canvas");
  ExpectColour(275, 200, kNavy, "wide bar beyond the canvas's right edge");
  ExpectColour(40, 200, kNavy, "left bar");
}

TEST_F(RendererTest, FilledImagesShowOnlyTheirShare) {
  Draw();
  // Pie: canvas (60..100, 160..200) -> pixels x 170..250, from the top 0..80. A quarter from the
  // bottom, clockwise, is the lower-left quarter.
  ExpectColour(185, 65, kYellow, "lower-left quarter of the pie");
  ExpectColour(235, 15, kNavy, "upper-right of the pie is not filled");
  ExpectColour(235, 65, kNavy, "lower-right of the pie is not filled");
  // Bar: canvas (0..40, 190..200), half filled from the left -> pixels x 50..90 of 50..130.
  ExpectColour(60, 10, kCyan, "filled half of the bar");
  ExpectColour(120, 10, kNavy, "empty half of the bar");
}

TEST_F(RendererTest, InactiveObjectsAndMissingPicturesDrawNothing) {
  Draw();
  // The hidden white panel would cover everything; the image with a missing sprite sits at the
  // bottom centre (pixels 130..170, from the top 360..400).
  ExpectColour(150, 390, kNavy, "missing picture left empty");
  ExpectColour(5, 5, kNavy, "hidden panel not drawn");
  auto reports = [this] {
    int count = 0;
    for (const auto& line : logLines) count += line.find("NoSuchPicture") != std::string::npos;
    return count;
  };
  const int afterFirstFrame = reports();
  EXPECT_GE(afterFirstFrame, 1) << "the miss is reported";
  Draw();
  Draw();
  EXPECT_EQ(reports(), afterFirstFrame) << "a missing picture is reported once, not every frame";
}

TEST_F(RendererTest, ScrollContentIsClippedToItsViewport) {
  Draw();
  // Viewport: canvas (30..70, 50..70) -> pixels x 110..190, from the top 260..300. The content hangs
  // 60 units down from the viewport's top, past its bottom edge.
  ExpectColour(150, 280, kOrange, "content inside the viewport");
  ExpectColour(150, 310, kNavy, "content below the viewport is clipped");
}

TEST_F(RendererTest, TextIsDrawnInsideItsBox) {
  Draw();
  // Label: canvas (5..95, 125..155) -> pixels x 60..240, from the top 90..150; left aligned.
  int bright = 0;
  int brightOutside = 0;
  for (int y = 90; y < 150; ++y)
    for (int x = 50; x < 250; ++x) {
      const Rgb c = At(x, y);
      const bool white = c.r > 200 && c.g > 200 && c.b > 200;
      if (!white) continue;
      if (x < 150) ++bright;
      else ++brightOutside;
    }
  EXPECT_GT(bright, 50) << "the letters show in the left part of the box";
  EXPECT_EQ(brightOutside, 0) << "left alignment keeps short text away from the right";
}

TEST_F(RendererTest, AnImageThatChangesIsDrawnAsItIsNow) {
  Draw();
  ExpectColour(185, 65, kYellow, "pie before");
  auto* pie = engine->GetScene().Find("Pie")->GetComponent<engine::Image>();
  pie->SetFillAmount(1.f);
  pie->color = {0.f, 0.f, 1.f, 1.f};
  Draw();
  ExpectColour(235, 15, {0, 0, 255}, "pie after, full and blue");
}

TEST_F(RendererTest, AFittedLabelStaysInsideItsBoxWhateverItsLength) {
  Draw();
  // FitLabel: canvas (50..90, 10..30) -> pixels x 150..230, from the top 340..380. Its text, far
  // too long for the box, is drawn smaller and cut; nothing spills right of the box.
  int inside = 0;
  int outside = 0;
  for (int y = 335; y < 385; ++y)
    for (int x = 140; x < 250; ++x) {
      const Rgb c = At(x, y);
      if (c.r < 200 || c.g < 200 || c.b < 200) continue;
      (x < 231 ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 20) << "the label shows";
  EXPECT_EQ(outside, 0) << "no letter spills past the box";
  EXPECT_EQ(engine->GetScene().Find("FitLabel")->GetComponent<engine::Text>()->text, "WWWWWWWWWWWW")
      << "the widget keeps its whole text";
}

// What a one-line label must shrink to or cut to stay inside its width, with the bold font at
// 30 pixels and a floor of 18.
TEST_F(RendererTest, FitShrinksToTheFloorThenEndsWithAnEllipsis) {
  TextCache texts(sdlRenderer.get(), TextCache::FindFonts({SOS_FONT_DIR}));
  auto measure = [&](const std::string& text, int size) {
    TTF_Font* font = TTF_OpenFont(TextCache::FindFonts({SOS_FONT_DIR}).bold.c_str(), size);
    int w = 0;
    int h = 0;
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
    TTF_CloseFont(font);
    return w;
  };
  const std::string ellipsis = "\xE2\x80\xA6";
  enum class Outcome { Kept, Shrunk, Cut };
  struct Case {
    std::string text;
    int width;
    Outcome outcome;
    std::string shown;  // for Cut: the kept beginning, empty when any is fine
  };
  const std::vector<Case> cases = {
      {"You", 300, Outcome::Kept, ""},
      {"Computer", 160, Outcome::Shrunk, ""},   // a little too wide at 30
      {"Rate us!", 110, Outcome::Shrunk, ""},
      {"Computer", 60, Outcome::Cut, ""},       // too wide even at 18
      {"Guest-1234567890ab", 120, Outcome::Cut, "Guest-"},
      {"\xC3\x89l\xC3\xA9onore-Ga\xC3\xABlle", 90, Outcome::Cut, ""},  // cut between whole code points
      {"Zed", 4, Outcome::Cut, ""},             // not even one letter fits: the ellipsis alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
    const TextCache::Fitted fitted = texts.Fit(c.text, 30, 18, true, c.width);
    switch (c.outcome) {
      case Outcome::Kept:
        EXPECT_EQ(fitted.text, c.text);
        EXPECT_EQ(fitted.pixelSize, 30);
        break;
      case Outcome::Shrunk:
        EXPECT_EQ(fitted.text, c.text);
        EXPECT_LT(fitted.pixelSize, 30);
        EXPECT_GE(fitted.pixelSize, 18);
        EXPECT_LE(measure(c.text, fitted.pixelSize), c.width);
        EXPECT_GT(measure(c.text, fitted.pixelSize + 1), c.width) << "the largest size that fits";
        break;
      case Outcome::Cut: {
        EXPECT_EQ(fitted.pixelSize, 18);
        ASSERT_GE(fitted.text.size(), ellipsis.size());
        EXPECT_EQ(fitted.text.substr(fitted.text.size() - ellipsis.size()), ellipsis);
        const std::string kept = fitted.text.substr(0, fitted.text.size() - ellipsis.size());
        EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0) << "the beginning of the text: " << fitted.text;
        EXPECT_EQ(engine::utf8::Prefix(c.text, engine::utf8::CodePointCount(kept)), kept) << "cut at a whole code point";
        if (!c.shown.empty()) {
          EXPECT_EQ(kept.substr(0, c.shown.size()), c.shown);
        }
        if (!kept.empty()) {
          EXPECT_LE(measure(fitted.text, 18), c.width);
        }
        break;
      }
    }
  }
  EXPECT_EQ(texts.Fit("", 30, 18, true, 100).text, "") << "empty text stays empty";
  const TextCache::Fitted noRoomToShrink = texts.Fit("Computer", 18, 18, true, 60);
  EXPECT_EQ(noRoomToShrink.pixelSize, 18) << "a floor equal to the size only cuts";
  EXPECT_EQ(noRoomToShrink.text.substr(noRoomToShrink.text.size() - ellipsis.size()), ellipsis);
}

}  // namespace
}  // namespace platform::sdl
