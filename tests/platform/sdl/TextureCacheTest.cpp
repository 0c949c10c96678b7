/*
 * Runs TextureCache against an SDL software renderer that draws into a 64 x 64 surface in memory,
 * so no window is needed. Each test makes its own cache and looks pictures up by path or key, with
 * the picture's own size and the size drawn on screen. The fixture collects log lines so that a
 * test can count the reports.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "platform/sdl/SdlHandles.hpp"
#include "platform/sdl/TextureCache.hpp"
#include "support/engine/TempFolder.hpp"

namespace platform::sdl {
namespace {

class TextureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface.reset(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32));
    renderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
    ASSERT_TRUE(renderer) << SDL_GetError();
    svg = folder.Write("Round.svg",
                       R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect width="20" height="10" fill="#f00"/></svg>)");
    engine::Log::SetVerbose(true);
    engine::Log::SetSink([this](engine::LogLevel, std::string_view line) { logLines.emplace_back(line); });
  }
  // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
  void TearDown() override { engine::Log::Reset(); }

  enginetest::TempFolder folder;
  SurfaceHandle surface;
  // Declared after the surface so that it is destroyed first: the software renderer draws into
  // that surface's memory.
  RendererHandle renderer;
  std::string svg;
  std::vector<std::string> logLines;
};

TEST_F(TextureCacheTest, VectorPicturesAreRasterisedAgainOnlyWhenDrawnMuchLarger) {
  TextureCache cache(renderer.get());
  const auto first = cache.Get(svg, {20, 10}, {40, 20});
  ASSERT_TRUE(first.texture);
  EXPECT_GE(first.width, 40);
  EXPECT_NEAR(static_cast<double>(first.width) / first.height, 2.0, 0.1);
  EXPECT_EQ(cache.RasterCount(svg), 1);

  EXPECT_EQ(cache.Get(svg, {20, 10}, {41, 20.5f}).texture, first.texture) << "a little larger reuses the raster";
  EXPECT_EQ(cache.Get(svg, {20, 10}, {10, 5}).texture, first.texture) << "smaller reuses the raster";
  EXPECT_EQ(cache.RasterCount(svg), 1);

  const auto larger = cache.Get(svg, {20, 10}, {200, 100});
  ASSERT_TRUE(larger.texture);
  EXPECT_GE(larger.width, 200);
  EXPECT_GE(larger.height, 100);
  EXPECT_EQ(cache.RasterCount(svg), 2);
  // The 40 x 20 request that first made a raster of its own now gets the larger one, so a cached
  // width may be far above the size asked for.
  EXPECT_EQ(cache.Get(svg, {20, 10}, {40, 20}).width, larger.width) << "after growing, the larger raster serves all";
}

TEST_F(TextureCacheTest, AMissingOrBrokenFileIsEmptyAndReportedOnce) {
  TextureCache cache(renderer.get());
  const std::string broken = folder.Write("Broken.png", "not a png at all");
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(cache.Get(folder.File("Absent.svg"), {10, 10}, {10, 10}).texture);
    EXPECT_FALSE(cache.Get(broken, {10, 10}, {10, 10}).texture);
  }
  // Six failed lookups leave two lines, one per path: a failure is remembered and not logged
  // again.
  EXPECT_EQ(logLines.size(), 2u);
}

TEST_F(TextureCacheTest, PicturesMadeAtRunTimeAreFoundByTheirKey) {
  TextureCache cache(renderer.get());
  // Four bytes per pixel: 3 * 2 * 4 = 24.
  Picture picture{3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 200)};
  EXPECT_FALSE(cache.Get("Runtime/avatar", {3, 2}, {3, 2}).texture);
  ASSERT_TRUE(cache.AddPicture("Runtime/avatar", picture));
  // Drawn at 30 x 20, the entry still reports 3 x 2, since a pixel picture is not rasterised to
  // the drawn size.
  const auto entry = cache.Get("Runtime/avatar", {3, 2}, {30, 20});
  ASSERT_TRUE(entry.texture) << "an earlier miss does not stick once the picture exists";
  EXPECT_EQ(entry.width, 3);
  EXPECT_EQ(entry.height, 2);
  EXPECT_FALSE(cache.AddPicture("", picture));
  EXPECT_FALSE(cache.AddPicture("Runtime/empty", Picture{}));
}

}  // namespace
}  // namespace platform::sdl
