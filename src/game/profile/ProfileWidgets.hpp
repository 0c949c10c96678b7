#pragma once

#include <string_view>

namespace engine {
class GameObject;
}

namespace game {

class ProfileImage;

// Finds the profile widgets of a screen by name: the screen by its name anywhere in the scene, the
// widget at any depth below it (so a "SafeArea" layer in between does not matter). Null when any
// step is missing, with a debug line naming it.
struct ProfileWidgets {
  static constexpr std::string_view kProfileEditPanel = "ProfileEditPanel";
  static constexpr std::string_view kHomePanel = "HomePanel";

  static engine::GameObject* Find(std::string_view panel, std::string_view widget);
  // The panel's "UserImage" › "Image" picture.
  static ProfileImage* Picture(std::string_view panel);
};

}  // namespace game
