#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/board/CubeIndex.hpp"

namespace game {

// The last move result ("MOUR") the server reported: the move's cell and letter, the lines it made
// and the points to show for the player named by "tos". Process-wide; each message overwrites the
// fields whose keys it carries and keeps the others. GetMOURData also applies the result to the
// board: it places the mover's letter (unless this device still has the turn), draws the lines in
// the mover's colour and shows the server's score.
//
// The server is the referee: nothing here decides turns or scores.
struct MoveResponse {
  static std::vector<nlohmann::ordered_json> cellIndexList;   // column and row of the move's cell
  static std::string cellType;                                // "S_Selector" / "O_Selector" (else as received)
  static bool issosoccure;                                    // kept, not acted on
  static std::vector<nlohmann::ordered_json> SOSList;         // one object per line
  static std::vector<nlohmann::ordered_json> sosDirList;      // the current line's direction pair
  static CubeIndex sosDir;                                    // the same as a coordinate
  static std::vector<nlohmann::ordered_json> oCellcubeindex;  // the current line's O cell
  static std::string lineClr;                                 // "RedLine" / "GreenLine"
  static int soscnt;                                          // the points of the player `tos`
  static std::string tos;

  // "MOUR". A value that cannot be used stops the handling at the step that needs it; what was
  // already stored, placed or drawn stays.
  static void GetMOURData(const nlohmann::ordered_json* data);
};

}  // namespace game
