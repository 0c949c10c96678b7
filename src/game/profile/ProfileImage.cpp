#include "game/profile/ProfileImage.hpp"

#include <functional>
#include <optional>
#include <utility>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/device/Device.hpp"
#include "engine/res/Resources.hpp"
#include "engine/ui/Image.hpp"
#include "game/profile/PictureFile.hpp"
#include "game/profile/PictureSource.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/Shell.hpp"
#include "platform/pictures/PictureService.hpp"

namespace game {

namespace {
constexpr float kPixelsPerUnit = 100.f;

bool IsSocialUrl(std::string_view reference) { return reference.find(ProfileImage::kSocialDomain) != std::string_view::npos; }
}  // namespace

void ProfileImage::Awake() {
  spriteImage = Owner().GetComponent<engine::Image>();
  if (spriteImage && spriteImage->sprite.Path().empty()) spriteImage->sprite.SetPath(std::string(kDefaultAvatar));
}

engine::Image* ProfileImage::TargetImage() {
  if (!spriteImage) spriteImage = Owner().GetComponent<engine::Image>();
  return spriteImage.Get();
}

void ProfileImage::SetProfileImage(std::string_view profilePath) {
  if (profilePath.empty()) return;
  profileImgPath = IsSocialUrl(profilePath) ? std::string(profilePath) : std::string(kAvatarFolder) + std::string(profilePath);
  StartCoroutine(DownloadProfileImage());
}

engine::Routine ProfileImage::DownloadProfileImage() {
  // Each routine keeps the reference it was started for; the last one to finish wins.
  const std::string path = profileImgPath;
  auto* engine = engine::Engine::Current();
  if (!engine) co_return;

  if (!IsSocialUrl(path)) {
    if (auto* image = TargetImage()) image->SetSprite(engine->GetResources().LoadSprite(path));
    co_return;
  }

  co_await engine::Wait{kDownloadDelaySeconds};
  engine::Pending<PictureResult> pending = PictureSource::Current()->Fetch(path);
  PictureResult result = co_await pending;

  if (!result.ok) {
    engine::Log::Debug("profile picture download failed (" + result.error + ")");
    ShowCachedPicture();
    co_return;
  }
  const bool own = PlayerData::HasUserId() && PlayerData::_myid == myid;
  if (own && !Shell::isFBImageSave) {
    // The cache always holds JPEG: a download in another format is re-encoded first.
    const std::vector<unsigned char> jpeg = PictureFile::IsJpeg(result.bytes) ? result.bytes : EncodeAsJpeg(result.bytes);
    if (jpeg.empty()) {
      engine::Log::Debug("own profile picture not cached: it cannot be encoded as JPEG here");
    } else if (SaveFBImage(jpeg)) {
      Shell::isFBImageSave = true;
    }
  }
  ShowBytes(result.bytes, path);
}

std::vector<unsigned char> ProfileImage::EncodeAsJpeg(const std::vector<unsigned char>& bytes) {
  platform::pictures::PictureService* codec = platform::pictures::PictureService::Current();
  if (!codec) return {};
  std::string error;
  const auto decoded = codec->Decode(bytes, &error);
  if (!decoded) return {};
  return codec->EncodeJpeg(*decoded, kCacheJpegQuality);
}

// The key the drawn pixels of a downloaded picture go under: one per address, so a new download
// of the same picture replaces the old pixels. It names no address (they may hold credentials).
std::string ProfileImage::DrawKey(std::string_view what) {
  return "picture:" + std::to_string(std::hash<std::string_view>{}(what));
}

void ProfileImage::ShowBytes(const std::vector<unsigned char>& bytes, std::string_view what) {
  auto* engine = engine::Engine::Current();
  auto* image = TargetImage();
  if (!engine || !image) return;
  std::optional<engine::Vec2> size;
  std::string file(what);
  if (platform::pictures::PictureService* codec = platform::pictures::PictureService::Current()) {
    // Decoded here and handed to whatever draws, under a key of its own.
    std::string error;
    const auto decoded = codec->Decode(bytes, &error);
    file = DrawKey(what);
    if (decoded && codec->MakeDrawable(file, *decoded))
      size = engine::Vec2{static_cast<float>(decoded->width), static_cast<float>(decoded->height)};
  } else {
    size = PictureFile::PixelSize(bytes);
  }
  if (!size) {
    // The address is left out: picture URLs of the social network may carry credentials.
    engine::Log::Debug("profile picture cannot be decoded; widget left as it was");
    return;
  }
  engine::Sprite sprite;
  sprite.path = file;
  sprite.file = file;
  sprite.pixelSize = *size;
  sprite.pixelsPerUnit = kPixelsPerUnit;
  image->SetSprite(engine->GetResources().AddSprite(std::move(sprite)));
}

void ProfileImage::ShowCachedPicture() {
  // The cache holds the signed-in user's own picture, so it only stands in on that user's widgets;
  // anyone else's picture stays as it was rather than turning into the user's face.
  if (!PlayerData::HasUserId() || myid != PlayerData::_myid) {
    engine::Log::Debug("cached own picture not shown: this widget shows another user");
    return;
  }
  const std::string file = CacheFilePath();
  auto bytes = file.empty() ? std::nullopt : PictureFile::Read(file);
  if (!bytes) {
    engine::Log::Debug("no cached own picture to show; widget left as it was");
    return;
  }
  ShowBytes(*bytes, "Cache/upp");
}

bool ProfileImage::SaveFBImage(const std::vector<unsigned char>& imbyte) {
  const std::string file = CacheFilePath();
  if (file.empty() || !PictureFile::Write(file, imbyte)) {
    engine::Log::Debug("own profile picture not cached: the cache file cannot be written");
    return false;
  }
  return true;
}

std::string ProfileImage::CacheFilePath() {
  auto* engine = engine::Engine::Current();
  if (!engine) return {};
  // Without a data folder (a run kept in memory) there is no cache, rather than a file at the root.
  const std::string folder = engine->GetDevice().PersistentDataPath();
  return folder.empty() ? std::string() : folder + std::string(kCacheFileName);
}

void ProfileImage::Inspect(InspectWriter& out) const {
  out.Field("myid", myid);
  out.Field("profileImgPath", profileImgPath);
}

}  // namespace game
