#pragma once

// The "MS" of the tests of a match come back to: a 7 x 7 match seen by the local user "me-1"
// against "them-2". The opponent wrote S [0,0], the user S [2,0], the opponent O [1,0] (S-O-S
// along the bottom row: its point and its turn again), then S [4,4]; it is the user's turn now,
// 4 s of 10 left. `meFirst` seats the user in PlayerOne (red), else in PlayerTwo.
#include <nlohmann/json.hpp>

#include "support/game/OnlineWorld.hpp"

namespace onlinetest {

inline nlohmann::ordered_json SeatEntry(const char* id, const char* seat, int soscnt, bool away = false) {
  return nlohmann::ordered_json{{"_id", id}, {"seat", seat}, {"soscnt", soscnt}, {"away", away}};
}

inline nlohmann::ordered_json LetterEntry(int x, int y, const char* letter, const char* id) {
  return nlohmann::ordered_json{{"cellIndex", {x, y}}, {"cellType", letter}, {"_id", id}};
}

inline nlohmann::ordered_json MatchStateJson(bool meFirst) {
  using Json = nlohmann::ordered_json;
  Json state;
  state["userInfo"] = Player(kMe, "Me", "4");
  state["compInfo"] = Player(kThem, "Them", "9");
  state["tos"] = kMe;
  state["boardsize"] = 7;
  state["coins"] = 100;
  state["phase"] = "playing";
  state["timer"] = 10;
  state["left"] = 4.0;
  state["seats"] = meFirst ? Json::array({SeatEntry("me-1", "PlayerOne", 0), SeatEntry("them-2", "PlayerTwo", 1)})
                           : Json::array({SeatEntry("them-2", "PlayerOne", 1), SeatEntry("me-1", "PlayerTwo", 0)});
  state["cells"] = Json::array({LetterEntry(0, 0, "S", "them-2"), LetterEntry(2, 0, "S", "me-1"),
                                LetterEntry(1, 0, "O", "them-2"), LetterEntry(4, 4, "S", "them-2")});
  state["lines"] = Json::array({Json{{"sosDir", {-1, 0}}, {"oCellcubeindex", {1, 0}}, {"_id", "them-2"}}});
  return state;
}

}  // namespace onlinetest
