/*
 * Builds the JSON payloads of the lobby and match requests and hands them to the network manager.
 * The payload builders only return a fresh value and send nothing, so a caller pairs one with Send
 * and the matching event name; a move has SendMOU, which does both.
 */
#include "game/online/OnlineRequests.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "game/board/AllTags.hpp"
#include "game/board/Cell.hpp"
#include "game/net/NetworkManager.hpp"

namespace game {

nlohmann::ordered_json OnlineRequests::MOUData(const Cell& cell) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  // The cell key is exactly that text: "[x,y]", no spaces.
  data["cellIndex"] = cell.Key();
  // Whatever is not S goes out as "O", so the cell's letter must be set before the move is sent.
  data["cellType"] = cell.celltype == Selectors::S ? "S" : "O";
  return data;
}

nlohmann::ordered_json OnlineRequests::BTCData(int bet) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["coins"] = std::to_string(bet);
  return data;
}

nlohmann::ordered_json OnlineRequests::WRData(int bet, int boardSize) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["coins"] = bet;
  // dump() turns the array into compact text: a side of 6 gives the string "[6,6]", not a nested
  // array.
  data["boardSize"] = nlohmann::ordered_json::array({boardSize, boardSize}).dump();
  return data;
}

nlohmann::ordered_json OnlineRequests::BLData() { return nlohmann::ordered_json::array({""}); }

nlohmann::ordered_json OnlineRequests::RMData() { return BLData(); }

nlohmann::ordered_json OnlineRequests::HOMEData() { return nlohmann::ordered_json::array({nullptr}); }

nlohmann::ordered_json OnlineRequests::DUPData(std::string_view userId) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["UserId"] = std::string(userId);
  return data;
}

void OnlineRequests::SendMOU(const Cell& selectedCellData) { Send("MOU", MOUData(selectedCellData)); }

void OnlineRequests::Send(std::string_view eventName, const nlohmann::ordered_json& data) {
  // ForRequest gets the name in quotes, while SendRequest gets it bare.
  if (NetworkManager* network = NetworkManager::ForRequest("\"" + std::string(eventName) + "\""))
    network->SendRequest(eventName, data);
}

}  // namespace game
