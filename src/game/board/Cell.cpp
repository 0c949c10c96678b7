/*
 * Reads a cell from scene properties and reports its state, taking the tag from the owning object.
 */
#include "game/board/Cell.hpp"

#include <cmath>

#include "engine/res/PropertyBag.hpp"
#include "engine/scene/GameObject.hpp"

namespace game {

void Cell::Load(const engine::PropertyBag& bag) {
  if (auto values = bag.Numbers("index")) {
    if (values->size() == 2) {
      // Rounds to the nearest integer, halves away from zero: [1.6, -0.5] becomes (2, -1).
      index = {static_cast<std::int32_t>(std::lround((*values)[0])), static_cast<std::int32_t>(std::lround((*values)[1]))};
    } else {
      bag.Fail("\"index\" must be [x, y]");
    }
  }
  bag.Read("celltype", celltype);
}

void Cell::Inspect(InspectWriter& out) const {
  out.Field("index", std::vector<int>{index.x, index.y});
  out.Field("celltype", std::string_view(celltype));
  out.Field("tag", std::string_view(Owner().Tag()));
}

}  // namespace game
