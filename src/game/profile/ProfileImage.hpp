#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/routine/Routine.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Object.hpp"
#include "game/Inspectable.hpp"

namespace engine {
class Image;
}

namespace game {

// The picture of one user on an Image widget: a built-in avatar ("User_avatar/<n>") or a picture
// downloaded from the social network. The signed-in user's own downloaded picture is cached in
// "<persistent data>/upp.txt" (JPEG bytes) so a later failed download can still show it. It shows
// pictures only; who the picture belongs to (myid) is set by whoever fills the widget.
//
// Scene: type "ProfileImage" on the object that carries the Image; it reads no properties and
// needs the Image on the same object (looked up at Awake). An Image that names no picture yet is
// given the default avatar, so an empty slot never shows a bare box. Inspect shows "myid" and
// "profileImgPath".
class ProfileImage final : public engine::BehaviourOf<ProfileImage>, public Inspectable {
 public:
  static constexpr std::string_view kTypeName = "ProfileImage";
  // The social network's domain: a picture reference containing it is a URL, anything else an
  // avatar number.
  static constexpr std::string_view kSocialDomain = "facebook.com";
  static constexpr std::string_view kAvatarFolder = "User_avatar/";
  static constexpr std::string_view kDefaultAvatar = "Sprites/UI/AvatarDefault";
  static constexpr std::string_view kCacheFileName = "/upp.txt";
  static constexpr double kDownloadDelaySeconds = 0.2;
  static constexpr int kCacheJpegQuality = 75;

  std::string profileImgPath;
  engine::Ref<engine::Image> spriteImage;
  std::string myid;

  void Awake() override;

  // Empty: nothing. Otherwise resolves the reference and starts DownloadProfileImage.
  void SetProfileImage(std::string_view profilePath);
  void SetUserID(std::string_view userID) { myid = std::string(userID); }
  engine::Routine DownloadProfileImage();
  // Replaces the cache file with these bytes; false (with a debug line) when it cannot be written.
  bool SaveFBImage(const std::vector<unsigned char>& imbyte);

  // "<persistent data folder>/upp.txt" of the running engine's device.
  static std::string CacheFilePath();

  void Inspect(InspectWriter& out) const override;

 private:
  void ShowBytes(const std::vector<unsigned char>& bytes, std::string_view what);
  // JPEG bytes of a downloaded picture in another format; empty without a codec or for bytes that
  // are no picture.
  static std::vector<unsigned char> EncodeAsJpeg(const std::vector<unsigned char>& bytes);
  static std::string DrawKey(std::string_view what);
  void ShowCachedPicture();
  engine::Image* TargetImage();
};

}  // namespace game
