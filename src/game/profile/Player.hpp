#pragma once

#include <string>
#include <string_view>

#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Object.hpp"

namespace engine {
class InputField;
}

namespace game {

// The profile component: creates the guest profile of a new installation, keeps the name the user
// types on the profile-edit panel, gathers the device details of every sign-in request, and fills
// the profile widgets of the home screen and of the profile-edit panel from PlayerData. It holds
// working copies only; PlayerData and the preference store hold the profile itself.
//
// Scene: put it on one long-lived object (type "Player"); it reads no properties. The first Player
// registers as playerInstance; a later one destroys its own object.
// Widgets it fills (each found below its panel, at any depth, when the operation runs):
//   "ProfileEditPanel": "UsernameInputField" (InputField), "NameHint" (Text) and "UserImage" ›
//   "Image" (ProfileImage);
//   "HomePanel": "UseName" (Text), "UserCoins" (Text) and "UserImage" › "Image" (ProfileImage).
// A missing widget makes the operation skip that widget with a debug line.
// Bindings: "Player.EnteredUserName" (for the name field's edit events) and the other operations
// under "Player.<Operation>", all acting on playerInstance.
class Player final : public engine::BehaviourOf<Player> {
 public:
  static constexpr std::string_view kTypeName = "Player";

  static engine::Ref<Player> playerInstance;

  engine::Ref<engine::InputField> usernameInputField;
  std::string userName;  // the typed name (working copy)
  std::string ppId;
  std::string myCoins;
  std::string ult;

  void Awake() override;
  void OnDestroy() override;

  // Looks up the profile-edit panel's "UsernameInputField".
  void GetObjectVar();
  // PlayerData.sno / det / device from the device.
  void CollectUserDetails();
  // Copies the name field's text into userName unless the stored login type is "FB".
  void EnteredUserName();
  // "Guest-" + 10000..99999, a random avatar, "5000" coins, stored; then SetUDOnHome.
  void CreateGuestProfile();
  // Saves the typed name with PlayerData's login type, picture and balance; a blank name (empty or
  // only spaces) is not saved, the previous one stays.
  void SetEnteredUserData();
  // Before a save: a blank typed name puts the previous one back in the field and says why on the
  // panel ("NameHint"); true when it did. A social user's name is not edited here: false.
  bool RefuseBlankName();
  // Fills the profile-edit panel from PlayerData.
  void SetUDOnLogin();
  // Fills the home screen from PlayerData.
  void SetUDOnHome();
};

}  // namespace game
