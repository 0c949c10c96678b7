/*
 * Carries the profile between the widgets, this component's working copies and the stored profile.
 * SetUDOnLogin fills the edit panel from PlayerData, hooks the name field and copies its text into
 * userName; from then on the field's change events keep userName current. Before a save,
 * RefuseBlankName puts the previous name back over a blank one. SetEnteredUserData then passes the
 * name, with PlayerData's picture and balance, to StoreDataPrefs. Both fill operations read
 * PlayerData, so it must be up to date before they run.
 */
#include "game/profile/Player.hpp"

#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/ProcessState.hpp"
#include "engine/device/Device.hpp"
#include "engine/res/Resources.hpp"
#include "engine/store/PrefStore.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "game/GameRandom.hpp"
#include "game/profile/BlankName.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/PrefKeys.hpp"
#include "game/profile/ProfileImage.hpp"
#include "game/profile/ProfileWidgets.hpp"
#include "game/profile/StoreDataPrefs.hpp"

namespace game {

engine::Ref<Player> Player::playerInstance;

namespace {
// The constant exists for its initialiser, which registers the reset during static initialisation.
const bool kRegistered = engine::ProcessState::Register("game.Player", [] { Player::playerInstance = nullptr; });

constexpr std::string_view kGuestCoins = "5000";
constexpr int kGuestNumberMin = 10000;
constexpr int kGuestNumberEnd = 100000;  // exclusive: names run up to Guest-99999

// Below the name field: why a save kept the previous name.
constexpr std::string_view kNameHint = "NameHint";
constexpr std::string_view kBlankNameText = "A name cannot be blank";

// Empty text clears the label and hides the object, so the same call shows and removes the hint.
void ShowNameHint(const std::string& text) {
  auto* object = ProfileWidgets::Find(ProfileWidgets::kProfileEditPanel, kNameHint);
  if (!object) return;
  if (auto* label = object->GetComponent<engine::Text>()) label->text = text;
  object->SetActive(!text.empty());
}

void SetLabel(std::string_view panel, std::string_view widget, const std::string& value) {
  auto* object = ProfileWidgets::Find(panel, widget);
  auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
  if (text) text->text = value;
}

void ShowOwnPicture(std::string_view panel) {
  auto* picture = ProfileWidgets::Picture(panel);
  if (!picture) return;
  picture->SetProfileImage(PlayerData::ppID);
  // SetProfileImage has already started its routine, but a social picture waits 0.2 seconds before
  // myid is compared, so an id set here is in time. Without a server id the widget keeps the id it
  // had.
  if (PlayerData::HasUserId()) picture->SetUserID(PlayerData::_myid);
}
}  // namespace

void Player::Awake() {
  if (playerInstance && playerInstance.Get() != this) {
    engine::Log::Debug("a second Player was created; it removes its object");
    if (auto* scene = Owner().GetScene()) scene->Destroy(&Owner());
    return;
  }
  playerInstance = this;
}

void Player::OnDestroy() {
  // The test keeps a duplicate, which removes its own object in Awake, from clearing the reference
  // to the first Player.
  if (playerInstance.Get() == this) playerInstance = nullptr;
}

void Player::GetObjectVar() {
  auto* object = ProfileWidgets::Find(ProfileWidgets::kProfileEditPanel, "UsernameInputField");
  auto* field = object ? object->GetComponent<engine::InputField>() : nullptr;
  if (object && !field) engine::Log::Debug("\"UsernameInputField\" carries no InputField; typed names are not kept");
  // SetUDOnLogin repeats this lookup; comparing with the field found last time keeps that field
  // from getting a second listener.
  if (field && usernameInputField.Get() != field) {
    // The scene cannot bind the field's edit events, so the name follows every change from here on.
    engine::Ref<Player> self = this;
    // Holds a Ref and tests it instead of capturing this, because the listener stays on the field
    // and is not removed in OnDestroy.
    field->onValueChanged.push_back([self](const std::string&) {
      if (self) self->EnteredUserName();
    });
  }
  usernameInputField = field;
}

void Player::CollectUserDetails() {
  auto* engine = engine::Engine::Current();
  if (!engine) return;
  auto& device = engine->GetDevice();
  PlayerData::sno = device.DeviceUniqueIdentifier();
  PlayerData::det = device.PlatformName();
  PlayerData::device = device.DeviceModel();
}

void Player::EnteredUserName() {
  auto* engine = engine::Engine::Current();
  if (engine && engine->GetPrefs().GetString(PrefKeys::kUserLoginType) == PrefKeys::kLoginSocial) return;
  if (!usernameInputField) {
    engine::Log::Debug("typed name not taken: the name field was not looked up");
    return;
  }
  userName = usernameInputField->Text();
  if (!IsBlankName(userName)) ShowNameHint({});
}

bool Player::RefuseBlankName() {
  auto* engine = engine::Engine::Current();
  if (engine && engine->GetPrefs().GetString(PrefKeys::kUserLoginType) == PrefKeys::kLoginSocial) return false;
  // Tests the working copy, not the field, so userName must already hold the typed text.
  if (!IsBlankName(userName)) return false;
  engine::Log::Debug("profile: a blank name is not saved; the name stays \"" + PlayerData::userName + "\"");
  // The field shows the name that stays, so a second save keeps it with the picture chosen.
  if (usernameInputField) usernameInputField->SetText(PlayerData::userName);
  // Set directly too, so the working copy is restored even when no name field was found.
  userName = PlayerData::userName;
  // Comes after SetText: should that raise the change event, EnteredUserName would hide the hint
  // again. With Guest-12345 stored it reads "A name cannot be blank: it stays Guest-12345".
  ShowNameHint(PlayerData::userName.empty() ? std::string(kBlankNameText)
                                            : std::string(kBlankNameText) + ": it stays " + PlayerData::userName);
  return true;
}

void Player::CreateGuestProfile() {
  auto* engine = engine::Engine::Current();
  if (!engine) return;
  const std::string name = "Guest-" + std::to_string(GameRandom::Range(kGuestNumberMin, kGuestNumberEnd));
  const int avatarCount = static_cast<int>(engine->GetResources().List("User_avatar").size());
  // The end is exclusive, hence the + 1: 30 avatars give Range(1, 31), so 1 to 30. The pictures
  // must be numbered from 1 without gaps.
  const std::string picture = std::to_string(GameRandom::Range(1, avatarCount + 1));

  PlayerData::ultType = std::string(PrefKeys::kLoginGuest);
  userName = name;
  ppId = picture;
  myCoins = std::string(kGuestCoins);
  ult = std::string(PrefKeys::kLoginGuest);
  StoreDataPrefs::SavePlayerData(PrefKeys::kLoginGuest, name, picture, kGuestCoins);
  // Must follow the save, which mirrors the guest values into PlayerData, where the home labels
  // are read from.
  SetUDOnHome();
}

void Player::SetEnteredUserData() {
  ult = PlayerData::ultType;
  myCoins = PlayerData::myCoins;
  // Tapping an avatar cell writes PlayerData::ppID, so this picks up the new choice.
  ppId = PlayerData::ppID;
  // Never a name that shows as nothing: home would show no name while the server keeps the old one.
  const std::string& name = IsBlankName(userName) ? PlayerData::userName : userName;
  StoreDataPrefs::SavePlayerData(ult, name, ppId, myCoins);
}

void Player::SetUDOnLogin() {
  auto* object = ProfileWidgets::Find(ProfileWidgets::kProfileEditPanel, "UsernameInputField");
  if (auto* field = object ? object->GetComponent<engine::InputField>() : nullptr) field->SetText(PlayerData::userName);
  ShowOwnPicture(ProfileWidgets::kProfileEditPanel);
  ShowNameHint({});
  GetObjectVar();
  // Needs the field GetObjectVar has just looked up. On the first opening the text was set before
  // the listener existed, so it is copied explicitly.
  EnteredUserName();
}

void Player::SetUDOnHome() {
  SetLabel(ProfileWidgets::kHomePanel, "UseName", PlayerData::userName);
  SetLabel(ProfileWidgets::kHomePanel, "UserCoins", PlayerData::myCoins);
  ShowOwnPicture(ProfileWidgets::kHomePanel);
}

}  // namespace game
