#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sdl/PictureCodec.hpp"

namespace platform::sdl {
namespace {

// Left half red, right half blue, with a soft vertical gradient so JPEG has something to keep.
Picture TwoHalves(int width, int height) {
  Picture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4))};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &picture.rgba[static_cast<std::size_t>((y * width + x) * 4)];
      const bool left = x < width / 2;
      p[0] = left ? 220 : 20;
      p[1] = static_cast<std::uint8_t>(y * 100 / height);
      p[2] = left ? 20 : 220;
      p[3] = 255;
    }
  return picture;
}

const std::uint8_t* Pixel(const Picture& picture, int x, int y) {
  return &picture.rgba[static_cast<std::size_t>((y * picture.width + x) * 4)];
}

TEST(PictureCodecTest, AnEncodedPictureDecodesToTheSameSizeAndColours) {
  const Picture original = TwoHalves(64, 48);
  std::string error;
  const auto jpeg = PictureCodec::EncodeJpeg(original, PictureCodec::kCacheQuality, &error);
  ASSERT_FALSE(jpeg.empty()) << error;
  // A JPEG file: start-of-image marker first, end-of-image marker last.
  ASSERT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
  EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);

  const auto decoded = PictureCodec::Decode(jpeg, &error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(decoded->width, 64);
  EXPECT_EQ(decoded->height, 48);
  // Lossy, but far from the seam each half keeps its colour.
  for (const auto& [x, y] : {std::pair{8, 10}, std::pair{56, 40}}) {
    const std::uint8_t* got = Pixel(*decoded, x, y);
    const std::uint8_t* want = Pixel(original, x, y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 24) << "pixel " << x << "," << y << " channel " << c;
    EXPECT_EQ(got[3], 255);
  }
}

TEST(PictureCodecTest, LowerQualityMakesSmallerFiles) {
  const Picture picture = TwoHalves(128, 128);
  EXPECT_LT(PictureCodec::EncodeJpeg(picture, 20).size(), PictureCodec::EncodeJpeg(picture, 95).size());
}

TEST(PictureCodecTest, BytesThatAreNoPictureAndPicturesWithoutPixelsAreRefused) {
  const std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
  std::string error;
  EXPECT_FALSE(PictureCodec::Decode(junk, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(PictureCodec::Decode({}));
  // Cut in the middle, a JPEG does not decode to a picture of the wrong size.
  auto jpeg = PictureCodec::EncodeJpeg(TwoHalves(32, 32));
  jpeg.resize(20);
  const auto cut = PictureCodec::Decode(jpeg);
  if (cut) {
    EXPECT_EQ(cut->width, 32);
  }
  EXPECT_TRUE(PictureCodec::EncodeJpeg(Picture{}).empty());
  EXPECT_TRUE(PictureCodec::EncodeJpeg(Picture{4, 4, std::vector<std::uint8_t>(10)}).empty());
}

}  // namespace
}  // namespace platform::sdl
