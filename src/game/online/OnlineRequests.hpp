#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace game {

class Cell;

// The requests of the online lobby and match, as the server reads them: each payload built here
// and sent through NetworkManager::SendRequest, which wraps it in {"en":…,"data":…} and emits it as
// one JSON text. A request with no network manager is dropped with a debug line.
struct OnlineRequests {
  // "MOU" {"cellIndex":"[x,y]","cellType":"S"|"O"}: the cell index is text holding the array.
  static nlohmann::ordered_json MOUData(const Cell& cell);
  // "BTC" {"coins":"<bet>"}: the bet as decimal text.
  static nlohmann::ordered_json BTCData(int bet);
  // "WR" {"coins":<bet>,"boardSize":"[n,n]"}: the bet as a number, the size as array text.
  static nlohmann::ordered_json WRData(int bet, int boardSize);
  // "BL" [""] and "HOME" [null]: payloads that carry nothing.
  static nlohmann::ordered_json BLData();
  static nlohmann::ordered_json HOMEData();
  // "RM" [""]: a rematch asked for from the result panel.
  static nlohmann::ordered_json RMData();
  // "DUP" {"UserId":"<id>"}.
  static nlohmann::ordered_json DUPData(std::string_view userId);

  static void SendMOU(const Cell& selectedCellData);
  static void Send(std::string_view eventName, const nlohmann::ordered_json& data);
};

}  // namespace game
