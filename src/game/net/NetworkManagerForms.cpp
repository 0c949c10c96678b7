// The network manager's sign-in forms, built from the profile, and the operations the scene binds
// to it ("NetworkManager.ReConnectGame", ...).
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/profile/Player.hpp"
#include "game/profile/PlayerData.hpp"

namespace game {

// ---- Sign-in forms ----

void NetworkManager::SetSPData() {
  // Runs before any field is read, because the form is built from PlayerData; without a Player the
  // values already there are used.
  if (Player* player = Player::playerInstance.Get()) player->CollectUserDetails();
  const std::string& ult = PlayerData::ultType;
  // Both login types pass here, but an empty user name stops the request.
  if ((ult != "Guest" && ult != "FB") || PlayerData::userName.empty()) {
    engine::Log::Debug("network: \"SP\" not sent: no user name or login type");
    return;
  }
  // The explicit view selects the text overload; a plain std::string converts to either
  // SendRequest parameter, which makes the call ambiguous. The dumped temporary lives until the
  // call returns.
  SendRequest("SP", std::string_view(GuestForm().dump()));
}

void NetworkManager::SetFBSPData() {
  if (Player* player = Player::playerInstance.Get()) player->CollectUserDetails();
  SendRequest("SP", std::string_view(SocialForm().dump()));
}

nlohmann::ordered_json NetworkManager::SocialForm() {
  nlohmann::ordered_json form = nlohmann::ordered_json::object();
  form["ult"] = PlayerData::ultType;
  form["sno"] = PlayerData::sno;
  form["det"] = PlayerData::det;
  form["device"] = PlayerData::device;
  form["email"] = PlayerData::email;
  form["name"] = PlayerData::userName;
  form["gender"] = PlayerData::gender;
  form["fId"] = PlayerData::fId;
  form["at"] = PlayerData::at;
  return form;
}

// Keys keep the order of assignment, so moving a line changes the text sent. The user name is "un"
// here but "name" in SocialForm.
nlohmann::ordered_json NetworkManager::GuestForm() {
  nlohmann::ordered_json form = nlohmann::ordered_json::object();
  form["ult"] = PlayerData::ultType;
  form["sno"] = PlayerData::sno;
  form["det"] = PlayerData::det;
  form["device"] = PlayerData::device;
  form["un"] = PlayerData::userName;
  form["pp"] = PlayerData::ppID;
  return form;
}

// ---- Registration ----

namespace {

// The binding keeps the view, not a copy, so the operation name must outlive it, as string
// literals do. The manager is looked up on each call, so a binding added before the scene loads
// still reaches the current one.
void AddNet(engine::Engine& engine, std::string_view operation, void (NetworkManager::*method)()) {
  engine.bindings.Add("NetworkManager." + std::string(operation),
                      [operation, method](engine::GameObject&, std::string_view) {
                        if (NetworkManager* net = NetworkManager::instance.Get()) {
                          (net->*method)();
                          return;
                        }
                        engine::Log::Debug("network: NetworkManager." + std::string(operation) +
                                           " dropped: no network manager");
                      });
}

}  // namespace

void RegisterNet(engine::Engine& engine) {
  engine.components.Add<NetworkManager>();
  AddNet(engine, "ReConnectGame", &NetworkManager::ReConnectGame);
  AddNet(engine, "CloseSPInternetPanel", &NetworkManager::CloseSPInternetPanel);
  // Bound separately because it passes the binding's text on as the tag, which AddNet's
  // parameterless methods cannot take. Without a manager the call does nothing and logs nothing.
  engine.bindings.Add("NetworkManager.CheckSocketConnected", [](engine::GameObject&, std::string_view ne) {
    if (NetworkManager* net = NetworkManager::instance.Get()) net->CheckSocketConnected(ne);
  });
}

}  // namespace game
