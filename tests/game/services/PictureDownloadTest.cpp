// Social pictures come over HTTP, are decoded by the platform's codec and, for the signed-in
// user's own picture, cached as JPEG whatever format the download had.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ServicesWorld.hpp"
#include "engine/res/Sprite.hpp"
#include "engine/ui/Image.hpp"
#include "game/profile/PictureFile.hpp"
#include "game/profile/ProfileImage.hpp"
#include "game/shell/GameController.hpp"
#include "platform/sdl/PictureCodec.hpp"
#include "platform/sdl/SdlPictureService.hpp"

namespace {

using gametest::ServicesWorld;

// A 3 x 2 picture in the BMP format: no JPEG, and readable by any image library.
std::string Bmp3x2() {
  const int width = 3;
  const int height = 2;
  const int row = 12;  // 3 pixels of 3 bytes, padded to 4
  // The 54 bytes are the 14-byte file header and the 40-byte info header; with two rows of 12
  // bytes the file comes to 78.
  const int size = 54 + row * height;
  std::string b(static_cast<std::size_t>(size), '\0');
  // Writes a value with its lowest byte first, as BMP requires: put(2, 78, 4) stores 4E 00 00 00
  // from offset 2.
  auto put = [&b](int at, int value, int bytes) {
    for (int i = 0; i < bytes; ++i) b[static_cast<std::size_t>(at + i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, size, 4);
  // The pixel data starts right after both headers, and the fill loop below starts at the same
  // offset.
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, width, 4);
  put(22, height, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, row * height, 4);
  // Fills the pixels with values from 118 up to 141. The three padding bytes of each row are
  // filled too, which does no harm because readers skip them.
  for (int i = 54; i < size; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>(0x40 + i);
  return b;
}

TEST(PictureDownloadTest, AnOwnPictureIsDownloadedDecodedAndCachedAsJpeg) {
  ServicesWorld world;
  // Assigning beforeLaunch replaces the hook, so the old one is copied and called first; without
  // it the world's own setup would be lost. Capturing the copy also keeps the new hook from
  // calling itself. It must be in place before StartAtHome.
  auto installVideo = world.beforeLaunch;
  world.beforeLaunch = [installVideo] {
    installVideo();
    platform::pictures::PictureService::Install(std::make_shared<platform::sdl::SdlPictureService>());
  };
  world.StartAtHome();
  world.server.SetHttpAnswer(200, Bmp3x2());
  const std::string url = world.server.Url() + "facebook.com/u-1/picture?token=secret";
  const std::string cache = game::ProfileImage::CacheFilePath();
  // With an empty path, the wait for the file below could never succeed, and the failure would
  // point at the wrong cause.
  ASSERT_FALSE(cache.empty());

  auto* own = world.Find(std::string(ServicesWorld::kHome) + "UserImage/Image")->GetComponent<game::ProfileImage>();
  // The id is set before the picture is requested, because the cache is meant for the signed-in
  // user's own picture, here u-1.
  own->SetUserID("u-1");
  // Counting from here leaves out any download made during start-up, so the check below finds
  // exactly one more.
  const int getsBefore = world.server.HttpGets();
  own->SetProfileImage(url);
  ASSERT_TRUE(world.WaitFor([&] { return std::filesystem::exists(cache); })) << "the own picture was not cached";
  EXPECT_EQ(world.server.HttpGets(), getsBefore + 1);
  world.Step();

  const auto bytes = game::PictureFile::Read(cache);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(game::PictureFile::IsJpeg(*bytes)) << "the cache holds JPEG, not the downloaded BMP";
  // JPEG is lossy, so the test compares the size of the decoded picture and not its pixels.
  const auto decoded = platform::sdl::PictureCodec::Decode(*bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 3);
  EXPECT_EQ(decoded->height, 2);
  EXPECT_TRUE(game::GameController::isFBImageSave);
  const engine::Sprite* shown = own->spriteImage->GetSprite();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->pixelSize.x, 3.f);
  EXPECT_EQ(shown->pixelSize.y, 2.f);
  EXPECT_EQ(shown->file.find("secret"), std::string::npos) << "the drawn picture's key names no address";
  // The token is part of the requested URL, so the captured log lines are searched for it as well
  // as the sprite's key.
  for (const auto& line : world.lines) EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;

  // A failed download shows the cached picture instead.
  own->spriteImage->SetSprite(nullptr);
  // The sprite was cleared above so that the wait cannot end at once on the old picture. The body
  // "gone" is no picture, so a width of 3 can only come from the cached file.
  world.server.SetHttpAnswer(404, "gone");
  own->SetProfileImage(url);
  ASSERT_TRUE(world.WaitFor([&] { return own->spriteImage->GetSprite() != nullptr; }));
  EXPECT_EQ(own->spriteImage->GetSprite()->pixelSize.x, 3.f);
}

}  // namespace
