/*
 * Turns live scene objects and stored preferences into JSON text, building a fresh document on
 * each call and keeping nothing between calls. The ordered JSON type keeps keys in the order they
 * are inserted, so the order of the statements is the order of the output. Describe goes deep on
 * one object and lists its children by name only, while Tree goes through whole subtrees but gives
 * little about each node. Components that implement the game's inspection interface write their
 * own fields through JsonWriter.
 */
#include "ObjectReport.hpp"

#include <nlohmann/json.hpp>

#include <variant>

#include "engine/scene/GameObject.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/store/PrefStore.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/SpriteRenderer.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "game/Inspectable.hpp"

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// Collects the fields an Inspectable shows into one JSON object.
class JsonWriter final : public game::InspectWriter {
 public:
  // Holds only a reference, so the JSON object must outlive the writer. Writing a name twice keeps
  // the later value.
  explicit JsonWriter(Json& out) : out_(out) {}
  void Field(std::string_view name, bool value) override { out_[std::string(name)] = value; }
  void Field(std::string_view name, int value) override { out_[std::string(name)] = value; }
  void Field(std::string_view name, double value) override { out_[std::string(name)] = value; }
  void Field(std::string_view name, std::string_view value) override { out_[std::string(name)] = std::string(value); }
  void Field(std::string_view name, const std::vector<int>& values) override { out_[std::string(name)] = values; }
  using game::InspectWriter::Field;

 private:
  Json& out_;
};

// Entries are keyed by type name, so a second component of the same type replaces the first one's
// entry. Components that match no branch are left out.
Json Components(const engine::GameObject& object) {
  Json components = Json::object();
  for (const auto& component : object.Components()) {
    const std::string type(component->TypeName());
    // Tested first, so a component that describes itself never reaches the engine's fixed field
    // lists below.
    if (auto* inspectable = dynamic_cast<const game::Inspectable*>(component.get())) {
      Json fields = Json::object();
      JsonWriter writer(fields);
      inspectable->Inspect(writer);
      components[type] = std::move(fields);
    } else if (auto* toggle = dynamic_cast<const engine::Toggle*>(component.get())) {
      components[type] = {{"isOn", toggle->IsOn()}, {"interactable", toggle->interactable}};
    } else if (auto* button = dynamic_cast<const engine::Button*>(component.get())) {
      components[type] = {{"interactable", button->interactable}};
    } else if (auto* field = dynamic_cast<const engine::InputField*>(component.get())) {
      components[type] = {{"text", field->Text()}, {"focused", field->IsFocused()}, {"caret", field->CaretPosition()}};
    }
  }
  return components;
}

// Recurses to the leaves, inactive objects included. A leaf has no "children" key at all, rather
// than an empty array.
Json TreeOf(const engine::GameObject& object) {
  Json node = {{"name", object.Name()}, {"active", object.ActiveSelf()}};
  if (object.ChildCount() > 0) {
    Json children = Json::array();
    for (const auto& child : object.Children()) children.push_back(TreeOf(*child));
    node["children"] = std::move(children);
  }
  return node;
}

}  // namespace

std::string ObjectReport::Describe(const engine::GameObject& object) {
  Json out = {{"name", object.Name()},
              {"active", object.ActiveSelf()},
              {"activeInHierarchy", object.ActiveInHierarchy()},
              {"tag", object.Tag()}};
  if (auto* text = object.GetComponent<engine::Text>()) out["text"] = text->text;
  // Alpha comes from the first match of Image, SpriteRenderer and Text: an object with both an
  // Image and a Text reports the image's alpha beside the text's words.
  if (auto* image = object.GetComponent<engine::Image>()) {
    out["sprite"] = image->sprite.Path();
    out["alpha"] = image->color.a;
    if (image->type == engine::Image::Type::Filled) out["fill"] = image->FillAmount();
  } else if (auto* renderer = object.GetComponent<engine::SpriteRenderer>()) {
    out["sprite"] = renderer->sprite.Path();
    out["alpha"] = renderer->color.a;
  } else if (auto* text = object.GetComponent<engine::Text>()) {
    out["alpha"] = text->color.a;
  }
  out["rotation"] = object.transform.localRotation;
  Json children = Json::array();
  for (const auto& child : object.Children()) children.push_back(child->Name());
  out["children"] = std::move(children);
  out["components"] = Components(object);
  // Indent -1 keeps the answer on one line, and the replace handler substitutes invalid UTF-8
  // where dump would otherwise throw.
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string ObjectReport::Tree(const engine::Scene& scene, const engine::GameObject* object) {
  Json tree = Json::array();
  if (object) {
    tree.push_back(TreeOf(*object));
  } else {
    for (const auto& root : scene.Roots()) tree.push_back(TreeOf(*root));
  }
  return Json{{"tree", std::move(tree)}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string ObjectReport::Prefs(const engine::PrefStore& prefs) {
  Json values = Json::object();
  // The visitor stores whichever alternative the variant holds, so a number stays a JSON number
  // and a string stays a string.
  for (const auto& [key, value] : prefs.Values())
    std::visit([&values, &key = key](const auto& v) { values[key] = v; }, value);
  return Json{{"prefs", std::move(values)}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace app
