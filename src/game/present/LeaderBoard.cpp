/*
 * Turns a leaderboard reply into list rows in two stages. SetTop10Data parses the whole reply into
 * three parallel lists, and a coroutine then clears the container and instantiates one row per
 * entry from a template, filling it through TopUser. After a short wait the coroutine moves the
 * scroll view to the top. Awake has to find the container and scroll view first; without a
 * container no rows are built.
 */
#include "game/present/LeaderBoard.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/res/Resources.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/ValueText.hpp"
#include "game/present/TopUser.hpp"
#include "game/profile/ProfileImage.hpp"

namespace game {

namespace {
constexpr double kLayoutSettleSeconds = 0.1;
}

void LeaderBoard::Load(const engine::PropertyBag& bag) {
  bag.Read("LBTemplate", LBTemplate);
  bag.Read("grid", gridPath);
  bag.Read("scrollRect", scrollRectPath);
}

void LeaderBoard::Awake() {
  // Both paths are searched from this object's own hierarchy. A missing scroll view costs only the
  // jump to the top, while a missing container stops the rows from being built.
  grid = gridPath.empty() ? nullptr : Owner().Find(gridPath);
  if (!grid) engine::Log::Debug("leaderboard rows' container \"" + gridPath + "\" not found below " + Owner().Name());
  auto* scrollObject = scrollRectPath.empty() ? nullptr : Owner().Find(scrollRectPath);
  scrollRect = scrollObject ? scrollObject->GetComponent<engine::ScrollRect>() : nullptr;
  if (!scrollRect) engine::Log::Debug("leaderboard scroll view \"" + scrollRectPath + "\" not found below " + Owner().Name());
}

void LeaderBoard::SetTop10Data(const nlohmann::ordered_json& top10List) {
  if (!top10List.is_array()) throw MessageError("the leaderboard list is not an array");
  // Parsing fills local lists, and the members are replaced only after the last entry has passed.
  // A bad third row therefore leaves the previous entries and the rows on screen untouched.
  std::vector<std::string> names;
  std::vector<std::string> pictures;
  std::vector<std::optional<int>> balances;
  int position = 0;
  for (const auto& entry : top10List) {
    // Raised before the checks so that error messages count rows from 1, like the ranks shown.
    ++position;
    if (!entry.is_object()) throw MessageError("leaderboard row " + std::to_string(position) + " is not an object");
    std::string name;
    std::string picture;
    std::optional<int> balance;
    for (const auto& [key, value] : entry.items()) {
      if (key == "un") {
        name = ValueToText(value, "un");
      } else if (key == "pp") {
        picture = ValueToText(value, "pp");
      } else if (key == "coins") {
        // A null balance ends up as no number and is rejected like unreadable text; only an entry
        // without the "coins" key may go without a balance.
        const std::optional<std::string> text = value.is_null() ? std::nullopt : TextForm(value);
        const std::optional<int> parsed = text ? ParseInt(*text) : std::nullopt;
        if (!parsed)
          throw MessageError("leaderboard row " + std::to_string(position) + ": \"coins\" is not a whole number");
        balance = parsed;
      }
    }
    // Pushed once per entry whether or not its keys were present, which keeps the three lists
    // equally long. The row builder relies on this when it uses one index for all of them.
    names.push_back(std::move(name));
    pictures.push_back(std::move(picture));
    balances.push_back(balance);
  }
  unList = std::move(names);
  ppList = std::move(pictures);
  coinsList = std::move(balances);
  GenerateLeaderboard(static_cast<int>(top10List.size()));
}

void LeaderBoard::GenerateLeaderboard(int Count) { StartCoroutine(GenerateLBItems(Count)); }

engine::Routine LeaderBoard::GenerateLBItems(int itemCount) {
  autoLocalScale = {1.f, 1.f, 1.f};
  // Clearing comes before the template check, so a missing template leaves an empty list and not
  // the rows of an earlier reply.
  ClearLBList();
  auto* engine = engine::Engine::Current();
  if (!engine) co_return;
  const engine::GameObject* rowTemplate = engine->GetResources().LoadTemplate(LBTemplate);
  if (!rowTemplate || !grid) {
    engine::Log::Debug("leaderboard rows not built: the row template \"" + LBTemplate + "\" or the container is missing");
    co_return;
  }
  auto& scene = engine->GetScene();
  // Never past the end of the entries, whatever count the caller asked for.
  const int rows = std::min<int>(itemCount, static_cast<int>(unList.size()));
  for (int i = 0; i < rows; ++i) {
    auto* row = scene.Instantiate(*rowTemplate, grid.Get(), engine::Vec3{}, 0.f);
    if (!row) continue;
    const auto at = static_cast<std::size_t>(i);
    if (auto* topUser = row->GetComponent<TopUser>()) {
      // Runs before any of the row's parts are read. Each part is then tested separately, so a
      // template lacking one still shows the others.
      topUser->InitComponent();
      // Rank is the place in the reply: index 0 shows "1", index 9 shows "10".
      if (topUser->rank) topUser->rank->text = std::to_string(i + 1);
      if (topUser->un) topUser->un->text = unList[at];
      // An absent balance becomes empty text, which keeps it distinct from a real balance of 0.
      if (topUser->Coins) topUser->Coins->text = coinsList[at] ? std::to_string(*coinsList[at]) : std::string();
      if (auto* picture = topUser->UserIcon ? topUser->UserIcon->GetComponent<ProfileImage>() : nullptr)
        picture->SetProfileImage(ppList[at]);
    } else {
      engine::Log::Debug("leaderboard row template has no TopUser; the row stays empty");
    }
    row->transform.localScale = autoLocalScale;
    row->transform.localPosition = {};
  }
  // The scroll request waits 0.1 seconds so that the new rows can be laid out first; a position of
  // 1 is the top of the list.
  co_await engine::Wait{kLayoutSettleSeconds};
  if (scrollRect) scrollRect->RequestVerticalNormalizedPosition(1.f);
}

void LeaderBoard::ClearLBList() {
  auto* engine = engine::Engine::Current();
  if (!engine || !grid) return;
  auto& scene = engine->GetScene();
  for (const auto& child : grid->Children())
    if (child) scene.Destroy(child.get());
}

void LeaderBoard::Inspect(InspectWriter& out) const { out.Field("rows", static_cast<int>(unList.size())); }

}  // namespace game
