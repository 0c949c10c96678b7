/*
 * Checks two string decisions about rendering: whether a GL renderer name means software drawing,
 * and which RendererKind a setting's text selects.
 */
#include <gtest/gtest.h>

#include "platform/sdl/RendererChoice.hpp"

namespace platform::sdl {
namespace {

TEST(RendererChoiceTest, SoftwareGlIsToldFromAGpuByItsRendererName) {
  struct Case {
    const char* glRenderer;
    bool software;
  };
  // The Radeon row mentions LLVM yet is a GPU, so matching on "LLVM" alone would be wrong. Letter
  // case does not matter, and an empty name counts as not software.
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"LLVMpipe", true},
      {"softpipe", true},
      {"Mesa X11 swrast", true},
      {"Software Rasterizer", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(RendererChoice::IsSoftwareGl(c.glRenderer), c.software) << c.glRenderer;
}

TEST(RendererChoiceTest, TheSettingNamesOneOfThreeChoices) {
  RendererKind kind = RendererKind::Accelerated;
  EXPECT_TRUE(RendererChoice::Parse("auto", kind));
  EXPECT_EQ(kind, RendererKind::Automatic);
  EXPECT_TRUE(RendererChoice::Parse("software", kind));
  EXPECT_EQ(kind, RendererKind::Software);
  EXPECT_TRUE(RendererChoice::Parse("gpu", kind));
  EXPECT_EQ(kind, RendererKind::Accelerated);
  // Matching is exact, including case: "GPU" is refused although "gpu" is accepted. A refused word
  // must leave the output argument untouched.
  for (const char* bad : {"", "GPU", "opengl", "soft"}) {
    EXPECT_FALSE(RendererChoice::Parse(bad, kind)) << bad;
    EXPECT_EQ(kind, RendererKind::Accelerated) << "left as it was";
  }
}

}  // namespace
}  // namespace platform::sdl
