/*
 * Checks how a profile picture widget turns a reference into a sprite. An avatar number is shown
 * at once from the resources, while a URL is requested through the installed PictureSource after a
 * short delay. The user's own download is also written to a cache file, which stands in when a
 * later download for that widget fails. Ownership is decided by comparing the widget's id with
 * PlayerData::_myid, so tests set both before they ask for a picture.
 */
#include "game/profile/ProfileImage.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "engine/core/Log.hpp"
#include "engine/res/Sprite.hpp"
#include "engine/ui/Image.hpp"
#include "game/profile/FolderPictureSource.hpp"
#include "game/profile/PictureFile.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/shell/GameController.hpp"
#include "support/ProfileScene.hpp"
#include "support/game/ProfileWorld.hpp"

namespace game {
namespace {

using testing::ProfileSceneText;
using testing::ProfileWorld;
using testing::ScratchFolder;

// The source serves the file named at the end of the address from the fixture folder. No test
// writes gone.jpg, so that download fails.
constexpr const char* kOwnUrl = "https://graph.facebook.com/u-1/me.jpg";
constexpr const char* kOtherUrl = "https://graph.facebook.com/u-2/other.jpg";
constexpr const char* kMissingUrl = "https://graph.facebook.com/u-3/gone.jpg";

// The smallest byte sequence our picture code treats as a JPEG of a given size: start of image,
// a frame header with the size, end of image. Each carries a marker byte so two can be told apart.
PictureFile::Bytes Jpeg(int width, int height, unsigned char marker) {
  // Height comes before width, with the high byte first: Jpeg(64, 48, 1) stores 0, 48, 0, 64. The
  // marker doesn't affect the size.
  return {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, marker, 0x00,
          0xFF, 0xC0, 0x00, 0x0B, 0x08,
          static_cast<unsigned char>(height >> 8), static_cast<unsigned char>(height & 0xFF),
          static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width & 0xFF),
          0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
}

void WriteFixture(const std::string& folder, const std::string& name, const PictureFile::Bytes& bytes) {
  // The assertion ends a void function, which is why this is a helper: it could not stand directly
  // in the fixture's constructor.
  ASSERT_TRUE(PictureFile::Write(folder + "/" + name, bytes));
}

// A running profile scene with a picture source serving a fixture folder, and a data folder for
// the cache file. The user's server id is "u-1"; the home picture is the user's, "OpponentImage"
// another user's.
class ProfileImageTest : public ::testing::Test {
 protected:
  ProfileImageTest() : world(data.Path()) {
    WriteFixture(pictures.Path(), "me.jpg", Jpeg(64, 48, 1));
    WriteFixture(pictures.Path(), "other.jpg", Jpeg(32, 32, 2));
    source = std::make_shared<FolderPictureSource>(pictures.Path());
    // The fixture keeps its own pointer to the source so that tests can read the list of requests.
    PictureSource::Install(source);
    world.Load(ProfileSceneText());
    PlayerData::_myid = "u-1";
    own = world.Get<ProfileImage>("MainCanvas/HomePanel/SafeArea/UserImage/Image");
    own->SetUserID("u-1");
    other = world.Get<ProfileImage>("MainCanvas/OpponentImage");
    other->SetUserID("u-2");
  }

  // Null means that the widget shows no picture at all.
  static const engine::Sprite* Shown(ProfileImage* picture) { return picture->spriteImage->GetSprite(); }
  std::string CacheFile() const { return data.Path() + "/upp.txt"; }

  // Members are built in this order: the data folder has to exist before the world, which takes
  // its path in the constructor.
  ScratchFolder data;
  ScratchFolder pictures;
  ProfileWorld world;
  std::shared_ptr<FolderPictureSource> source;
  ProfileImage* own = nullptr;
  ProfileImage* other = nullptr;
};

TEST_F(ProfileImageTest, AvatarNumberShowsTheResourceAtOnceWithoutNetwork) {
  own->SetProfileImage("12");
  ASSERT_NE(Shown(own), nullptr);
  EXPECT_EQ(Shown(own)->path, "User_avatar/12");
  EXPECT_EQ(own->profileImgPath, "User_avatar/12");
  // One second is well past the delay before a download, so an empty request list means that none
  // was started.
  world.Advance(1.0);
  EXPECT_TRUE(source->requests.empty());
}

TEST_F(ProfileImageTest, EmptyReferenceChangesNothing) {
  own->SetProfileImage("5");
  own->SetProfileImage("");
  world.Advance(0.5);
  EXPECT_EQ(own->profileImgPath, "User_avatar/5");
  EXPECT_EQ(Shown(own)->path, "User_avatar/5");
}

TEST_F(ProfileImageTest, ASlotWithNoPictureYetShowsTheDefaultAvatarUntilItGetsOne) {
  for (ProfileImage* slot : {own, other}) {
    ASSERT_NE(Shown(slot), nullptr);
    EXPECT_EQ(Shown(slot)->path, ProfileImage::kDefaultAvatar);
  }
  own->SetProfileImage("12");
  EXPECT_EQ(Shown(own)->path, "User_avatar/12");
  // Another user's download that fails leaves the default, not the user's own cached face.
  other->SetProfileImage(kMissingUrl);
  world.Advance(1.0);
  ASSERT_NE(Shown(other), nullptr);
  EXPECT_EQ(Shown(other)->path, ProfileImage::kDefaultAvatar);
}

TEST_F(ProfileImageTest, MissingAvatarLeavesTheWidgetWithoutPicture) {
  own->SetProfileImage("5");
  // There are avatars 1 to 30. An unknown number clears the widget instead of leaving avatar 5,
  // unlike a failed download, which keeps the old picture.
  own->SetProfileImage("99");
  EXPECT_EQ(Shown(own), nullptr);
}

TEST_F(ProfileImageTest, UrlIsRequestedAfterTwoTenthsOfASecondAndShown) {
  own->SetProfileImage(kOwnUrl);
  // 11 frames of 1/60 s are 0.183 s, still short of the 0.2 s delay.
  world.Advance(0.18);  // whole frames: 11 of them
  EXPECT_TRUE(source->requests.empty());
  world.Advance(0.02);
  ASSERT_EQ(source->requests.size(), 1u);
  EXPECT_EQ(source->requests[0], kOwnUrl);
  // The answer arrives after the request, so the picture is checked one frame later.
  world.Step();
  ASSERT_NE(Shown(own), nullptr);
  EXPECT_EQ(Shown(own)->path, kOwnUrl);
  EXPECT_EQ(Shown(own)->pixelSize, (engine::Vec2{64.f, 48.f}));
  EXPECT_EQ(Shown(own)->pixelsPerUnit, 100.f);
}

TEST_F(ProfileImageTest, OwnPictureIsCachedOncePerRun) {
  own->SetProfileImage(kOwnUrl);
  world.Advance(0.5);
  EXPECT_TRUE(GameController::isFBImageSave);
  EXPECT_EQ(PictureFile::Read(CacheFile()), Jpeg(64, 48, 1));

  // The new file differs from the old one in its marker alone. The size can't tell them apart, so
  // the comparison of the cache bytes decides.
  WriteFixture(pictures.Path(), "me.jpg", Jpeg(64, 48, 9));  // the user changes the picture
  own->SetProfileImage(kOwnUrl);
  world.Advance(0.5);
  EXPECT_EQ(Shown(own)->pixelSize, (engine::Vec2{64.f, 48.f}));
  EXPECT_EQ(PictureFile::Read(CacheFile()), Jpeg(64, 48, 1)) << "the second own download writes nothing";
}

TEST_F(ProfileImageTest, AnotherUsersPictureIsNeverCached) {
  other->SetProfileImage(kOtherUrl);
  world.Advance(0.5);
  EXPECT_EQ(Shown(other)->path, kOtherUrl);
  EXPECT_FALSE(GameController::isFBImageSave);
  EXPECT_FALSE(PictureFile::Read(CacheFile()).has_value());
}

TEST_F(ProfileImageTest, NoServerIdMeansNoOwnPicture) {
  // Both ids are empty here and so equal. An equal pair of empty ids must not make the picture the
  // user's own, or a stranger's face would land in the cache.
  PlayerData::_myid.clear();
  other->SetUserID("");
  other->SetProfileImage(kOtherUrl);
  world.Advance(0.5);
  EXPECT_FALSE(PictureFile::Read(CacheFile()).has_value());
}

TEST_F(ProfileImageTest, FailedDownloadShowsTheCacheOnTheUsersOwnWidgetOnly) {
  own->SetProfileImage(kOwnUrl);
  other->SetProfileImage("7");
  world.Advance(0.5);

  // Avatar 3 replaces the downloaded picture first, so the 64 by 48 picture seen after the failure
  // can have come only from the cache.
  own->SetProfileImage("3");
  own->SetProfileImage(kMissingUrl);
  other->SetProfileImage(kMissingUrl);
  world.Advance(0.5);

  ASSERT_NE(Shown(own), nullptr);
  EXPECT_EQ(Shown(own)->pixelSize, (engine::Vec2{64.f, 48.f})) << "the cached own picture stands in";
  ASSERT_NE(Shown(other), nullptr);
  EXPECT_EQ(Shown(other)->path, "User_avatar/7") << "another user's widget must not show the user's face";
}

TEST_F(ProfileImageTest, FailedDownloadWithoutCacheKeepsWhatWasShown) {
  own->SetProfileImage("3");
  // Nothing was downloaded before, so there is no cache file to fall back on and avatar 3 stays.
  own->SetProfileImage(kMissingUrl);
  world.Advance(0.5);
  EXPECT_EQ(Shown(own)->path, "User_avatar/3");
}

TEST_F(ProfileImageTest, PictureAddressesNeverReachTheLog) {
  std::vector<std::string> lines;
  engine::Log::SetVerbose(true);
  // The sink refers to the local list, so it must not stay installed after this test.
  engine::Log::SetSink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
  // Two bytes that are no picture: this download succeeds but can't be decoded, while gone.jpg
  // fails to download. Both error paths may write to the log.
  WriteFixture(pictures.Path(), "broken.jpg", {0x00, 0x01});
  other->SetProfileImage("https://graph.facebook.com/u-2/broken.jpg?access_token=SECRET-1");
  own->SetProfileImage("https://graph.facebook.com/u-1/gone.jpg?access_token=SECRET-2");
  world.Advance(0.5);
  // Without any log line the loop below would pass without checking anything.
  ASSERT_FALSE(lines.empty());
  for (auto& line : lines) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
  engine::Log::Reset();
}

TEST(ProfileImageCacheTest, CacheFileIsReadBackByTheNextRun) {
  // The folder is declared outside the inner block, so it outlives the first world and hands its
  // file to the second.
  ScratchFolder data;
  ScratchFolder pictures;
  WriteFixture(pictures.Path(), "me.jpg", Jpeg(120, 90, 4));
  {
    ProfileWorld world(data.Path());
    PictureSource::Install(std::make_shared<FolderPictureSource>(pictures.Path()));
    world.Load(ProfileSceneText());
    PlayerData::_myid = "u-1";
    auto* own = world.Get<ProfileImage>("MainCanvas/HomePanel/SafeArea/UserImage/Image");
    own->SetUserID("u-1");
    own->SetProfileImage(kOwnUrl);
    world.Advance(0.5);
    EXPECT_EQ(ProfileImage::CacheFilePath(), data.Path() + "/upp.txt");
  }
  std::ifstream cache(data.Path() + "/upp.txt", std::ios::binary);
  ASSERT_TRUE(cache.good());

  // Next run: no network at all, so every download fails.
  ProfileWorld world(data.Path());
  world.Load(ProfileSceneText());
  // The flag starts cleared in a new run, so the cached picture has to be found through the file
  // and not through the flag.
  EXPECT_FALSE(GameController::isFBImageSave);
  PlayerData::_myid = "u-1";
  auto* own = world.Get<ProfileImage>("MainCanvas/HomePanel/SafeArea/UserImage/Image");
  own->SetUserID("u-1");
  own->SetProfileImage(kOwnUrl);
  world.Advance(0.5);
  ASSERT_NE(own->spriteImage->GetSprite(), nullptr);
  // The size 120 by 90 was served only in the first run, so the picture must come from the cache
  // file.
  EXPECT_EQ(own->spriteImage->GetSprite()->pixelSize, (engine::Vec2{120.f, 90.f}));
}

TEST(ProfileImageCacheTest, RunWithoutDataFolderHasNoCacheFile) {
  ProfileWorld world;
  EXPECT_EQ(ProfileImage::CacheFilePath(), "");
  ProfileImage picture;
  // With an empty cache path there is nowhere to write, and saving reports false. The widget is a
  // bare object here, outside any scene.
  EXPECT_FALSE(picture.SaveFBImage(Jpeg(1, 1, 0)));
}

}  // namespace
}  // namespace game
