#pragma once

#include <string>
#include <string_view>

#include "engine/scene/Component.hpp"
#include "game/Inspectable.hpp"
#include "game/board/CubeIndex.hpp"

namespace game {

// One square of the board: its coordinate and the letter written into it. The object carrying it
// also has the empty square's sprite, a BoxCollider2D for taps, and a tag that tells its occupancy
// (AllTags: "EmptyCell", "PlayerOne", "PlayerTwo"); the letter picture and any S-O-S lines are its
// children. It holds no rules: the match driver writes celltype and the tag.
//
// Scene: type "Cell", on the cell template ("Prefabs/Cell"). Properties, both optional:
//   "index"    [x, y] (RectGrid sets it on every copy anyway);
//   "celltype" letter text ("S_Selector" / "O_Selector"), empty for none.
class Cell final : public engine::ComponentOf<Cell>, public Inspectable {
 public:
  static constexpr std::string_view kTypeName = "Cell";

  CubeIndex index;
  std::string celltype;  // "S_Selector", "O_Selector", or empty while no letter is placed

  // The cell key of index, "[x,y]".
  std::string Key() const { return index.ToString(); }

  void Load(const engine::PropertyBag& bag) override;
  // index as [x, y], celltype, and the object's tag as "tag".
  void Inspect(InspectWriter& out) const override;
};

}  // namespace game
