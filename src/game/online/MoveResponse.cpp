#include "game/online/MoveResponse.hpp"

#include <string>

#include "engine/Engine.hpp"
#include "engine/core/ProcessState.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Scene.hpp"
#include "game/board/AllTags.hpp"
#include "game/board/Cell.hpp"
#include "game/board/PlayingController.hpp"
#include "game/net/MessageError.hpp"
#include "game/online/OnlineValue.hpp"

namespace game {

std::vector<nlohmann::ordered_json> MoveResponse::cellIndexList;
std::string MoveResponse::cellType;
bool MoveResponse::issosoccure = false;
std::vector<nlohmann::ordered_json> MoveResponse::SOSList;
std::vector<nlohmann::ordered_json> MoveResponse::sosDirList;
CubeIndex MoveResponse::sosDir;
std::vector<nlohmann::ordered_json> MoveResponse::oCellcubeindex;
std::string MoveResponse::lineClr;
int MoveResponse::soscnt = 0;
std::string MoveResponse::tos;

namespace {

const bool kRegistered = engine::ProcessState::Register("game.MoveResponse", [] {
  MoveResponse::cellIndexList.clear();
  MoveResponse::cellType.clear();
  MoveResponse::issosoccure = false;
  MoveResponse::SOSList.clear();
  MoveResponse::sosDirList.clear();
  MoveResponse::sosDir = CubeIndex{};
  MoveResponse::oCellcubeindex.clear();
  MoveResponse::lineClr.clear();
  MoveResponse::soscnt = 0;
  MoveResponse::tos.clear();
});

std::vector<nlohmann::ordered_json> ListOf(const nlohmann::ordered_json& value, std::string_view what) {
  const nlohmann::ordered_json& array = OnlineValue::Array(value, what);
  return {array.begin(), array.end()};
}

nlohmann::ordered_json PairOf(const std::vector<nlohmann::ordered_json>& list) { return nlohmann::ordered_json(list); }

// The board cell the server names; a cell that is not on this board stops the message.
Cell& BoardCell(engine::GameObject& board, const std::string& name) {
  engine::GameObject* object = board.Find(name);
  Cell* cell = object ? object->GetComponent<Cell>() : nullptr;
  if (!cell) throw MessageError("no cell \"" + name + "\" on the board");
  return *cell;
}

}  // namespace

void MoveResponse::GetMOURData(const nlohmann::ordered_json* data) {
  (void)kRegistered;
  const nlohmann::ordered_json& payload = OnlineValue::Payload(data, "MOUR");
  PlayingController* driver = PlayingController::instance.Get();
  if (!driver) throw MessageError("move not applied: no match driver");
  engine::GameObject* board = engine::Engine::Current()->GetScene().Find("Board");
  if (!board) throw MessageError("move not applied: no \"Board\"");

  // 1. Store every known key, in arrival order.
  for (const auto& [key, value] : payload.items()) {
    if (key == "cellIndex")
      cellIndexList = ListOf(value, "cellIndex");
    else if (key == "cellType")
      cellType = OnlineValue::Text(value, "cellType");
    else if (key == "issosoccure")
      issosoccure = OnlineValue::Bool(value, "issosoccure");
    else if (key == "SOSDict")
      SOSList = ListOf(value, "SOSDict");
    else if (key == "soscnt")
      soscnt = OnlineValue::Int(value, "soscnt");
    else if (key == "tos")
      tos = OnlineValue::Text(value, "tos");
  }
  if (cellType == "S")
    cellType = std::string(Selectors::S);
  else if (cellType == "O")
    cellType = std::string(Selectors::O);

  // 2. The mover's letter. This device placed its own letter at the tap and has since handed the
  //    turn back; the server's copy replaces it.
  if (!PlayingController::isMyTurn) {
    Cell& cell = BoardCell(*board, OnlineValue::CellName(PairOf(cellIndexList), "cellIndex"));
    engine::GameObject& owner = cell.Owner();
    // The first child still shown: one already hidden here waits for the end of the frame.
    for (const auto& child : owner.Children()) {
      if (!child->ActiveSelf()) continue;
      // Hidden now, gone at the end of the frame: the new letter is the only one drawn.
      child->SetActive(false);
      engine::Engine::Current()->GetScene().Destroy(child.get());
      break;
    }
    driver->oppSelector = cellType;
    driver->mySelector = cellType;
    driver->PlaceCellValue(cell);
  }

  // 3. The lines, in the mover's colour.
  for (const nlohmann::ordered_json& line : SOSList) {
    const nlohmann::ordered_json& entry = OnlineValue::Object(line, "SOSDict entry");
    const auto dir = entry.find("sosDir");
    const auto centre = entry.find("oCellcubeindex");
    if (dir == entry.end()) throw MessageError("SOSDict entry has no sosDir");
    if (centre == entry.end()) throw MessageError("SOSDict entry has no oCellcubeindex");
    sosDirList = ListOf(*dir, "sosDir");
    const auto [dx, dy] = OnlineValue::IntPair(*dir, "sosDir");
    sosDir = CubeIndex{dx, dy};
    oCellcubeindex = ListOf(*centre, "oCellcubeindex");
    lineClr = std::string(PlayingController::currentPlayer == AllTags::PlayerOne ? PlayingController::kRedLine
                                                                                 : PlayingController::kGreenLine);
    Cell& o = BoardCell(*board, OnlineValue::CellName(*centre, "oCellcubeindex"));
    driver->DrawSOSLine(o, sosDir, lineClr);
  }

  // 4. The server's points.
  driver->MultiSOSCountDisplay(tos);
}

}  // namespace game
