#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/res/Sprite.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/SpriteRenderer.hpp"
#include "game/board/AllTags.hpp"
#include "game/board/Cell.hpp"
#include "game/board/PlayingController.hpp"
#include "game/board/RectGrid.hpp"
#include "game/board/Timer.hpp"
#include "game/net/ResHandlers.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/ProfileImage.hpp"
#include "support/game/GameWorld.hpp"

namespace onlinetest {

inline const std::string kOnline = "MainCanvas/MultiplayerPlayingScreenBg/SafeArea/";
inline const std::string kRed = kOnline + "MRedDisplay/";
inline const std::string kGreen = kOnline + "MGreenDisplay/";
inline const std::string kMatch = "MainCanvas/MatchDetailsPanel/MatchPanel/";
inline const std::string kWin = "GameOverCanvas/MultiplayerGameOverPanel/WinPanel/";

inline constexpr std::string_view kMe = "me-1";
inline constexpr std::string_view kThem = "them-2";

// A player record as the server writes it in "PD".
inline nlohmann::ordered_json Player(std::string_view id, std::string_view name, std::string_view picture) {
  return nlohmann::ordered_json{{"_id", id},    {"un", name}, {"pp", picture}, {"socketid", "s"}, {"is_robot", false},
                                {"coins", 900}, {"btc", 100}, {"mv", "1"},     {"soscnt", 0},     {"tut", 0}};
}

// The whole game at home for a signed-in guest, with the online handlers reachable directly (no
// socket): messages go through the dispatcher exactly as the network manager hands them over.
class OnlineWorld : public gametest::GameWorld {
 public:
  void StartAtHome() {
    LaunchToFirstScreen();
    game::PlayerData::_myid = std::string(kMe);
    game::PlayerData::ultType = "Guest";
    game::PlayerData::userName = "Me";
    game::PlayerData::ppID = "4";
    // Home as after a sign-in, without one.
    game::GameController::Hide(Shell().loginPanel);
    game::GameController::Show(Shell().homePanel);
    game::GameController::Show(Shell().board);
  }

  // The dispatcher's reading of one "res": the handler by exact name; a bad value ends the message.
  void Deliver(std::string_view en, const std::string& dataJson) {
    const nlohmann::ordered_json data = nlohmann::ordered_json::parse(dataJson);
    game::DispatchRes(en, data.is_object() ? &data : nullptr);
  }

  // A match as the lobby leaves it: colour chosen, "PD" received, the lead-in over.
  void StartMatch(std::string_view colour, bool iMoveFirst, bool iAmUserInfo = true) {
    Shell().myColor = std::string(colour);
    Shell().WaitForOpponent();
    nlohmann::ordered_json pd;
    const auto me = Player(kMe, "Me", "4");
    const auto them = Player(kThem, "Them", "9");
    pd["userInfo"] = iAmUserInfo ? me : them;
    pd["compInfo"] = iAmUserInfo ? them : me;
    pd["tos"] = iMoveFirst ? kMe : kThem;
    pd["boardsize"] = 7;
    Deliver("PD", pd.dump());
    Deliver("GST", R"({"timer":5})");
    Advance(5.6);
  }

  game::PlayingController& Driver() { return *game::PlayingController::instance; }
  game::Cell* CellAt(int x, int y) { return game::RectGrid::inst ? game::RectGrid::inst->CellAt(x, y) : nullptr; }
  std::string CellPath(int x, int y) { return "Board/Cell[" + std::to_string(x) + "," + std::to_string(y) + "]"; }

  // Children of a cell still shown (a replaced letter is hidden at once, gone at the frame's end).
  std::vector<engine::GameObject*> ShownOn(const game::Cell& cell, bool letters) {
    std::vector<engine::GameObject*> out;
    for (const auto& child : cell.Owner().Children())
      if (child->ActiveSelf() && (child->Name() == game::AllTags::Player) == letters) out.push_back(child.get());
    return out;
  }

  float Ring(const std::string& seatPanel, std::string_view marker) {
    engine::GameObject* object = Find(seatPanel + std::string(marker));
    auto* timer = object ? object->GetComponent<game::Timer>() : nullptr;
    return timer ? timer->Fill() : -1.f;
  }
  float ButtonAlpha(std::string_view letter) {
    engine::GameObject* object = Find(letter == "S" ? "SelectionBox/SButton" : "SelectionBox/OButton");
    auto* renderer = object ? object->GetComponent<engine::SpriteRenderer>() : nullptr;
    return renderer ? renderer->color.a : -1.f;
  }
  std::string ButtonSprite(std::string_view letter) {
    engine::GameObject* object = Find(letter == "S" ? "SelectionBox/SButton" : "SelectionBox/OButton");
    auto* renderer = object ? object->GetComponent<engine::SpriteRenderer>() : nullptr;
    const engine::Sprite* sprite = renderer ? renderer->GetSprite() : nullptr;
    return sprite ? sprite->path : std::string();
  }
  std::string PictureOf(const std::string& path) {
    engine::GameObject* object = Find(path);
    auto* image = object ? object->GetComponent<game::ProfileImage>() : nullptr;
    return image ? image->profileImgPath + "|" + image->myid : std::string("<none>");
  }
};

}  // namespace onlinetest
