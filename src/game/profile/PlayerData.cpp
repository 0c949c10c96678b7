/*
 * Holds the profile as static strings that other code reads and writes directly, with no notice of
 * a change, so whoever shows a value has to read it again. Both public save methods go through
 * SaveProfile, and a process state reset empties every field.
 */
#include "game/profile/PlayerData.hpp"

#include "engine/core/ProcessState.hpp"

namespace game {

std::string PlayerData::_myid;
std::string PlayerData::ultType;
std::string PlayerData::userName;
std::string PlayerData::ppID;
std::string PlayerData::myCoins;
std::string PlayerData::sno;
std::string PlayerData::det;
std::string PlayerData::device;
std::string PlayerData::at;
std::string PlayerData::email;
std::string PlayerData::gender;
std::string PlayerData::fId;

namespace {
const bool kRegistered = engine::ProcessState::Register("game.PlayerData", [] {
  // The fields are listed by hand; one left out would carry its value over a reset.
  for (auto* member : {&PlayerData::_myid, &PlayerData::ultType, &PlayerData::userName, &PlayerData::ppID,
                       &PlayerData::myCoins, &PlayerData::sno, &PlayerData::det, &PlayerData::device,
                       &PlayerData::at, &PlayerData::email, &PlayerData::gender, &PlayerData::fId})
    member->clear();
});

// Sets only these four; the user id, the access token and the other fields keep their values.
void SaveProfile(std::string_view ult, std::string_view uName, std::string_view uPPId, std::string_view uCoins) {
  PlayerData::ultType = std::string(ult);
  PlayerData::userName = std::string(uName);
  PlayerData::ppID = std::string(uPPId);
  PlayerData::myCoins = std::string(uCoins);
}
}  // namespace

void PlayerData::SaveGuestUserData(std::string_view ult, std::string_view uName, std::string_view uPPId,
                                   std::string_view uCoins) {
  SaveProfile(ult, uName, uPPId, uCoins);
}

void PlayerData::SaveFBUserData(std::string_view ult, std::string_view uName, std::string_view uPPId,
                                std::string_view uCoins) {
  SaveProfile(ult, uName, uPPId, uCoins);
}

}  // namespace game
