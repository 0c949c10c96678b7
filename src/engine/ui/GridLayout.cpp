/*
 * Turns a cell size, spacing and padding into positions for the object's active children.
 * LateUpdate passes the device's screen size to Arrange, which collects the children that take a
 * cell, asks ColumnCount how many fit across, and writes each child's anchors, size and position.
 * The box's own height comes last because it depends on the number of rows. Load only stores
 * settings, so they show at the next Arrange.
 */
#include "engine/ui/GridLayout.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/device/Device.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/ui/ReadChoice.hpp"

namespace engine {

int GridLayout::ColumnCount(Vec2 screen) const {
  // A count of zero or less is raised to 1, as on the other paths here, because Arrange divides by
  // the result.
  if (constraint == Constraint::FixedColumnCount) return std::max(constraintCount, 1);
  const auto* box = Owner().GetComponent<RectTransform>();
  if (!box) return 1;
  // With an inner width of 320, cells of 100 and spacing of 10, (320 + 10) / 110 gives 3 columns.
  // The small 1e-4 keeps a float result just under 3 from being floored to 2.
  const float width = box->Size(screen).x - padding.left - padding.right;
  const float step = cellSize.x + spacing.x;
  if (step <= 0.f) return 1;
  // A last column needs no spacing after it.
  return std::max(1, static_cast<int>(std::floor((width + spacing.x) / step + 1e-4f)));
}

void GridLayout::Arrange(Vec2 screen) {
  auto* box = Owner().GetComponent<RectTransform>();
  if (!box) {
    Log::Debug("grid layout on \"" + Owner().Name() + "\" not arranged: the object has no RectTransform");
    return;
  }
  std::vector<RectTransform*> cells;
  for (auto& child : Owner().Children())
    if (child->ActiveSelf())
      if (auto* cell = child->GetComponent<RectTransform>()) cells.push_back(cell);

  const int columns = ColumnCount(screen);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int column = static_cast<int>(i) % columns;
    const int row = static_cast<int>(i) / columns;
    RectTransform& cell = *cells[i];
    // With both anchors on one point the parent adds no stretch, so sizeDelta is the whole cell
    // size.
    cell.anchorMin = cell.anchorMax = cell.pivot = Vec2{0.f, 1.f};
    cell.sizeDelta = cellSize;
    // Y grows upwards, so lower rows get more negative offsets. With 3 columns, index 4 lands in
    // column 1, row 1.
    cell.SetAnchoredPosition({padding.left + static_cast<float>(column) * (cellSize.x + spacing.x),
                              -(padding.top + static_cast<float>(row) * (cellSize.y + spacing.y))});
  }

  if (fitContentHeight) {
    // Division rounded up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows. No cells leave just the
    // padding.
    const int rows = cells.empty() ? 0 : static_cast<int>((cells.size() + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns));
    const float height = padding.top + padding.bottom + static_cast<float>(rows) * cellSize.y +
                         static_cast<float>(std::max(rows - 1, 0)) * spacing.y;
    // The height is the anchored stretch plus sizeDelta; only sizeDelta is ours to change.
    const float stretch = box->Size(screen).y - box->sizeDelta.y;
    // If the box is 500 high with a sizeDelta of 200, its stretch is 300, so a needed height of
    // 320 stores 20.
    box->sizeDelta.y = height - stretch;
  }
}

void GridLayout::LateUpdate() {
  if (Engine* engine = Engine::Current()) Arrange(engine->GetDevice().ScreenSize());
}

void GridLayout::Load(const PropertyBag& bag) {
  bag.Read("cellSize", cellSize);
  bag.Read("spacing", spacing);
  if (auto values = bag.Numbers("padding")) {
    if (values->size() == 4) {
      padding = {static_cast<float>((*values)[0]), static_cast<float>((*values)[1]),
                 static_cast<float>((*values)[2]), static_cast<float>((*values)[3])};
    } else {
      bag.Fail("property \"padding\" needs 4 numbers: left, right, top, bottom");
    }
  }
  ReadChoice(bag, "constraint",
             {{"flexible", Constraint::Flexible}, {"fixedColumnCount", Constraint::FixedColumnCount}}, constraint);
  bag.Read("constraintCount", constraintCount);
  // Only one corner is supported; naming another should fail the load rather than lay out wrongly.
  bool upperLeft = true;
  ReadChoice(bag, "startCorner", {{"upperLeft", true}, {"upper-left", true}}, upperLeft);
  bag.Read("fitContentHeight", fitContentHeight);
}

}  // namespace engine
