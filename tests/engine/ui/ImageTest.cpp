/*
 * Checks the settings of Image and Text without an engine: values are set directly or loaded from
 * a bag, then read back together with the bag's error list. Bad choices are expected to leave the
 * default in place and report an error, so the tests look at both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/res/Sprite.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "support/engine/TestBag.hpp"
#include "support/engine/UiWorld.hpp"

namespace {

using engine::Image;

TEST(Image, FillAmountIsClampedWhetherSetOrLoaded) {
  struct Case {
    float amount;
    float expected;
  };
  // NaN is the awkward one: comparisons with it are false, so a clamp has to treat it specially to
  // end at 0.
  const Case cases[] = {{0.25f, 0.25f}, {-0.5f, 0.f}, {1.5f, 1.f}, {std::numeric_limits<float>::quiet_NaN(), 0.f},
                        {std::numeric_limits<float>::infinity(), 1.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    Image set;
    set.SetFillAmount(c.amount);
    EXPECT_EQ(set.FillAmount(), c.expected);
    Image loaded;
    enginetest::TestBag bag;
    bag.Set("fillAmount", static_cast<double>(c.amount));
    loaded.Load(bag);
    // A finite amount outside 0 to 1 loads without an error and is clamped: 1.5 becomes 1.
    if (std::isfinite(c.amount)) {
      EXPECT_EQ(loaded.FillAmount(), c.expected);
      EXPECT_TRUE(bag.errors.empty());
    } else {
      // A scene file cannot hold such a number; a bag that offers one fails the load.
      EXPECT_EQ(bag.errors.size(), 1u);
    }
  }
}

TEST(Image, LoadsARadialTimer) {
  Image image;
  enginetest::TestBag bag;
  bag.Set("sprite", "Sprites/Ring")
      .Set("imageType", "Filled")
      .Set("fillMethod", "radial360")
      .Set("fillOrigin", 2)
      .Set("fillClockwise", false)
      .Set("fillAmount", 0.5)
      .Set("color", std::vector<double>{1, 0, 0, 0.5})
      .Set("raycastTarget", false);
  image.Load(bag);
  EXPECT_TRUE(bag.errors.empty());
  EXPECT_EQ(image.sprite.Path(), "Sprites/Ring");
  EXPECT_EQ(image.type, Image::Type::Filled);
  EXPECT_EQ(image.fillMethod, Image::FillMethod::Radial360);
  EXPECT_EQ(image.fillOrigin, 2);
  EXPECT_FALSE(image.fillClockwise);
  EXPECT_EQ(image.FillAmount(), 0.5f);
  EXPECT_EQ(image.color, (engine::Color{1, 0, 0, 0.5f}));
  EXPECT_FALSE(image.raycastTarget);
}

TEST(Image, UnknownChoiceIsALoadErrorAndKeepsTheDefault) {
  struct Case {
    const char* key;
    const char* value;
  };
  for (const Case& c : {Case{"imageType", "tiled"}, Case{"fillMethod", "radial90"}}) {
    SCOPED_TRACE(c.key);
    Image image;
    enginetest::TestBag bag;
    bag.Set(c.key, c.value);
    image.Load(bag);
    ASSERT_EQ(bag.errors.size(), 1u);
    // The message must quote the rejected value, so that the faulty entry can be found in the
    // scene file.
    EXPECT_NE(bag.errors[0].find(c.value), std::string::npos);
    // Both fields are checked for either key, so a bad value must not spill into the other
    // setting.
    EXPECT_EQ(image.type, Image::Type::Simple);
    EXPECT_EQ(image.fillMethod, Image::FillMethod::Radial360);
  }
}

TEST(Image, WithoutAnEngineAPathGivesNoSpriteUntilOneIsSet) {
  Image image;
  // With no engine there are no resources to look the path up in, so the path is kept but gives
  // null.
  image.sprite.SetPath("Sprites/RedS");
  EXPECT_EQ(image.GetSprite(), nullptr);
  engine::Sprite red{"Sprites/BlueS", "", {64, 64}, 100};
  image.SetSprite(&red);
  EXPECT_EQ(image.GetSprite(), &red);
  // Setting a sprite also replaces the stored path with the sprite's own.
  EXPECT_EQ(image.sprite.Path(), "Sprites/BlueS");
}

TEST(Text, LoadsAlignmentByName) {
  struct Case {
    const char* name;
    engine::TextAlignment expected;
    std::size_t errors;
  };
  const Case cases[] = {{"left", engine::TextAlignment::Left, 0},
                        {"Center", engine::TextAlignment::Center, 0},
                        {"right", engine::TextAlignment::Right, 0},
                        {"justified", engine::TextAlignment::Left, 1}};
  // Names load with a small or a capital first letter. "justified" is refused with one error and
  // leaves Left, while the text from the same bag still loads.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Text text;
    enginetest::TestBag bag;
    bag.Set("alignment", c.name).Set("text", "Ваш ход").Set("bold", true);
    text.Load(bag);
    EXPECT_EQ(text.alignment, c.expected);
    EXPECT_EQ(bag.errors.size(), c.errors);
    EXPECT_EQ(text.text, "Ваш ход");
  }
}

}  // namespace
