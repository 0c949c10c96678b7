/*
 * Looks up profile widgets in the running engine's scene, testing each step for null, so a caller
 * gets either a usable pointer or null plus a debug line; the picture lookup builds on the general
 * one.
 */
#include "game/profile/ProfileWidgets.hpp"

#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "game/profile/ProfileImage.hpp"

namespace game {

engine::GameObject* ProfileWidgets::Find(std::string_view panel, std::string_view widget) {
  auto* engine = engine::Engine::Current();
  auto* root = engine ? engine->GetScene().Find(panel) : nullptr;
  auto* found = root ? root->FindInDescendants(widget) : nullptr;
  if (!found)
    engine::Log::Debug("profile widget \"" + std::string(panel) + "\" > \"" + std::string(widget) +
                       "\" not found; left as it was");
  return found;
}

ProfileImage* ProfileWidgets::Picture(std::string_view panel) {
  auto* userImage = Find(panel, "UserImage");
  auto* image = userImage ? userImage->Find("Image") : nullptr;
  auto* picture = image ? image->GetComponent<ProfileImage>() : nullptr;
  // With userImage null, Find has already logged the miss, so this line is kept for a widget that
  // exists without its picture.
  if (userImage && !picture)
    // Appended: g++ 12 in Release warns falsely (-Wrestrict) on "literal" + std::string&&.
    engine::Log::Debug(std::string(1, '"').append(panel).append(
        "\" > \"UserImage/Image\" carries no ProfileImage; picture not shown"));
  return picture;
}

}  // namespace game
