/*
 * Fills a scrollable grid with numbered avatar cells and rebuilds it from scratch on request.
 * Awake finds the container and the scroll view, and Start and RefreshList both run GenerateItems.
 * The items list records the cells built, so that the next run can destroy them.
 */
#include "game/profile/DynamicScrollableGrid.hpp"

#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/res/Resources.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "game/profile/Item.hpp"

namespace game {

namespace {
constexpr double kLayoutSettleSeconds = 0.1;
}

void DynamicScrollableGrid::Load(const engine::PropertyBag& bag) {
  bag.Read("item", item);
  bag.Read("grid", gridPath);
  bag.Read("scrollRect", scrollRectPath);
}

void DynamicScrollableGrid::Awake() {
  grid = gridPath.empty() ? nullptr : Owner().Find(gridPath);
  if (!grid) engine::Log::Debug("avatar grid container \"" + gridPath + "\" not found below " + Owner().Name());
  auto* scrollObject = scrollRectPath.empty() ? nullptr : Owner().Find(scrollRectPath);
  scrollRect = scrollObject ? scrollObject->GetComponent<engine::ScrollRect>() : nullptr;
  if (!scrollRect) engine::Log::Debug("avatar scroll view \"" + scrollRectPath + "\" not found below " + Owner().Name());
}

void DynamicScrollableGrid::Start() {
  items.clear();
  autoLocalScale = {1.f, 1.f, 1.f};
  StartCoroutine(GenerateItems());
}

void DynamicScrollableGrid::RefreshList() { StartCoroutine(GenerateItems()); }

engine::Routine DynamicScrollableGrid::GenerateItems() {
  auto* engine = engine::Engine::Current();
  if (!engine) co_return;
  auto& scene = engine->GetScene();
  // Old cells go before the template is checked, so a failed rebuild leaves the grid empty. The
  // rebuild has no suspension point before the wait below, so two runs cannot interleave while
  // changing items.
  for (auto& cell : items)
    if (cell) scene.Destroy(cell.Get());
  items.clear();

  const engine::GameObject* cellTemplate = engine->GetResources().LoadTemplate(item);
  if (!cellTemplate || !grid) {
    engine::Log::Debug("avatar grid not built: the cell template \"" + item + "\" or the container is missing");
    co_return;
  }
  for (int i = 1; i <= kAvatarCount; ++i) {
    auto* cell = scene.Instantiate(*cellTemplate, grid.Get(), engine::Vec3{}, 0.f);
    // A failed cell is skipped without shifting the numbers: if 5 fails, the next cell still gets
    // Id 6.
    if (!cell) continue;
    // Id is in place before the cell's Start, which shows the avatar of that number.
    if (auto* cellItem = cell->GetComponent<Item>()) cellItem->Id = i;
    cell->transform.localScale = autoLocalScale;
    cell->transform.localPosition = {};
    items.emplace_back(cell);
  }

  // Gives the layout time to take in the new cells before the scroll position is set; 1 is the
  // top.
  co_await engine::Wait{kLayoutSettleSeconds};
  if (scrollRect) scrollRect->RequestVerticalNormalizedPosition(1.f);
}

}  // namespace game
