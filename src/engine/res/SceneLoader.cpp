/*
 * Turns JSON text into trees of GameObjects, many roots for a scene and one for a template. Both
 * file entry points pass through LoadFile to LoadSceneText, which parses the whole text and then
 * gives the roots to one TreeReader. ReadObject fills in an object and calls itself for the
 * children. A fault is stored in the reader's error_ and travels up as null or false, while the
 * unique_ptrs drop what was half built. The caller therefore gets either all the objects or an
 * error, never part of a tree.
 */
#include "engine/res/SceneLoader.hpp"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "base/Quoted.hpp"
#include "engine/core/Log.hpp"
#include "engine/res/ComponentRegistry.hpp"
#include "engine/res/JsonPropertyBag.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/GameObject.hpp"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Deeper trees are not something a person writes; refusing them keeps a hostile file from
// exhausting the stack through the recursion below.
constexpr int kMaxDepth = 128;

// This list serves only the note about ignored keys. A key newly read by TreeReader must be added
// here, or it would be reported as ignored although it took effect.
constexpr std::string_view kObjectKeys[] = {"name", "tag", "active", "position", "rotation", "scale",
                                            "components", "children"};

using base::Quoted;

// Where in the text a parse error happened, for people: "at byte 41 (line 3, column 7)".
std::string ParseErrorText(const Json::parse_error& e, const std::string& text) {
  // The parser can report a position past the last byte when the text ends too early, so it is
  // clamped before it bounds the loop.
  const std::size_t byte = std::min<std::size_t>(e.byte, text.size());
  const std::size_t end = byte > 0 ? byte - 1 : 0;
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  std::string out = "malformed JSON at byte " + std::to_string(e.byte) + " (line " + std::to_string(line) +
                    ", column " + std::to_string(column) + ")";
  // The library's own words after its position prefix: "syntax error while parsing value - ...".
  const std::string_view what = e.what();
  // The library's text carries its own line and column, which would repeat the position above.
  // Cutting at the colon after "column " keeps the separator and the reason; if the wording does
  // not match, the position stands alone.
  if (auto at = what.find("column "); at != std::string_view::npos)
    if (auto colon = what.find(": ", at); colon != std::string_view::npos) out += what.substr(colon);
  return out;
}

// Numbers beyond the float range saturate rather than overflow the conversion.
float ToFloat(const Json& number) {
  const double v = number.get<double>();
  constexpr double kMax = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(v, -kMax, kMax));
}

// Gives nothing for a wrong shape and records no error, so that the caller can name the field.
// defaultZ fills in for a missing third number: [2, 3] becomes (2, 3, 0) as a position and (2, 3,
// 1) as a scale.
std::optional<Vec3> ReadVec3(const Json& value, float defaultZ) {
  if (!value.is_array() || value.size() < 2 || value.size() > 3) return std::nullopt;
  for (const auto& item : value)
    if (!item.is_number()) return std::nullopt;
  return Vec3{ToFloat(value[0]), ToFloat(value[1]), value.size() > 2 ? ToFloat(value[2]) : defaultZ};
}

// Builds one file's objects; stops at the first fault and keeps its message.
class TreeReader {
 public:
  // The reader keeps references only, so the file name, the registry and the bindings must outlive
  // it.
  TreeReader(const std::string& fileName, const ComponentRegistry& registry, const BindingTable& bindings)
      : fileName_(fileName), registry_(registry), bindings_(bindings) {}

  const std::string& Error() const { return error_; }

  // label names the object while it has no name of its own ("child 2", "object 0").
  std::unique_ptr<GameObject> ReadObject(const Json& json, const std::string& parentPath, const std::string& label,
                                         int depth) {
    // Roots start at depth 0, so an object at depth 128 is still read and one at 129 is refused
    // before any more recursion.
    if (depth > kMaxDepth)
      return Fail(parentPath, "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
    if (!json.is_object()) return Fail(parentPath, label + " is not an object");
    auto nameIt = json.find("name");
    if (nameIt == json.end()) return Fail(parentPath, label + " has no \"name\"");
    if (!nameIt->is_string()) return Fail(parentPath, label + ": \"name\" should be a string");
    const std::string& name = nameIt->get_ref<const std::string&>();
    // The path grows by one name per level, as in "Canvas/Panel", and is used in messages only.
    // Until the name is known, faults are reported under the parent's path with the label.
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;

    auto object = std::make_unique<GameObject>(name);
    // The order matters to components: when one loads, the object's own tag, active state and
    // transform are set, but its children do not exist yet and it has no parent.
    if (!ReadFields(json, *object, path)) return nullptr;
    if (auto it = json.find("components"); it != json.end()) {
      if (!it->is_array()) return Fail(path, "\"components\" should be an array");
      for (std::size_t i = 0; i < it->size(); ++i)
        if (!ReadComponent((*it)[i], i, *object, path)) return nullptr;
    }
    if (auto it = json.find("children"); it != json.end()) {
      if (!it->is_array()) return Fail(path, "\"children\" should be an array");
      for (std::size_t i = 0; i < it->size(); ++i) {
        auto child = ReadObject((*it)[i], path, "child " + std::to_string(i), depth + 1);
        if (!child) return nullptr;
        // A child joins its parent only once its own subtree is complete, and ownership passes to
        // the parent.
        object->AddChild(std::move(child));
      }
    }
    // Unknown keys cost a log line and not the load. The check comes last, so objects that failed
    // do not add these notes.
    for (const auto& [key, value] : json.items())
      if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), key) == std::end(kObjectKeys))
        Log::Debug(fileName_ + ": " + path + ": key " + Quoted(key) + " ignored: objects do not have it");
    return object;
  }


 private:
  // The first fault is the one reported; path is empty for faults of the file as a whole.
  std::nullptr_t Fail(const std::string& path, const std::string& message) {
    if (error_.empty()) error_ = fileName_ + ": " + (path.empty() ? "" : path + ": ") + message;
    return nullptr;
  }
  bool Reject(const std::string& path, const std::string& message) {
    Fail(path, message);
    return false;
  }

  bool ReadFields(const Json& json, GameObject& object, const std::string& path) {
    if (auto it = json.find("tag"); it != json.end()) {
      if (!it->is_string()) return Reject(path, "\"tag\" should be a string");
      object.SetTag(it->get<std::string>());
    }
    if (auto it = json.find("active"); it != json.end()) {
      if (!it->is_boolean()) return Reject(path, "\"active\" should be true or false");
      object.SetActive(it->get<bool>());
    }
    if (auto it = json.find("position"); it != json.end()) {
      auto v = ReadVec3(*it, 0.f);
      if (!v) return Reject(path, "\"position\" should be [x, y] or [x, y, z]");
      object.transform.localPosition = *v;
    }
    if (auto it = json.find("rotation"); it != json.end()) {
      if (!it->is_number()) return Reject(path, "\"rotation\" should be a number of degrees");
      object.transform.localRotation = ToFloat(*it);
    }
    if (auto it = json.find("scale"); it != json.end()) {
      // A flat [x, y] scale leaves depth alone: z stays 1.
      auto v = ReadVec3(*it, 1.f);
      if (!v) return Reject(path, "\"scale\" should be [x, y] or [x, y, z]");
      object.transform.localScale = *v;
    }
    return true;
  }

  bool ReadComponent(const Json& json, std::size_t index, GameObject& object, const std::string& path) {
    const std::string label = "component " + std::to_string(index);
    if (!json.is_object()) return Reject(path, label + " is not an object");
    auto typeIt = json.find("type");
    if (typeIt == json.end() || !typeIt->is_string()) return Reject(path, label + " has no \"type\" string");
    const std::string& type = typeIt->get_ref<const std::string&>();
    auto component = registry_.Make(type);
    if (!component) return Reject(path, "unknown component type " + Quoted(type));
    // The object takes ownership before Load runs, so the component is already attached while it
    // reads its properties. The raw pointer stays usable because the object holds it.
    Component* attached = object.Attach(std::move(component));
    // The bag lives for this one call and refers to the JSON, so a component has to copy what it
    // needs and must not keep the bag.
    JsonPropertyBag bag(json, bindings_);
    try {
      attached->Load(bag);
    } catch (const std::exception& e) {
      // A component's own parsing must not take the game down with it.
      bag.Fail(std::string("failed to load: ") + e.what());
    }
    // Typed reads record an error and let the component carry on, so a normal return from Load
    // proves nothing and the bag has to be asked. If a read failed before an exception was thrown,
    // the read's message is the one reported, as the bag keeps the first.
    if (!bag.Error().empty()) return Reject(path, bag.Error() + " (in " + type + ")");
    return true;
  }

  const std::string& fileName_;
  const ComponentRegistry& registry_;
  const BindingTable& bindings_;
  std::string error_;
};

LoadResult Failed(std::string error) { return base::Fail(std::move(error)); }

LoadResult LoadFile(const std::string& file, const ComponentRegistry& registry, const BindingTable& bindings,
                    bool isTemplate) {
  // Binary mode leaves line endings as they are, so the byte position in a parse error matches the
  // file on disk.
  std::ifstream in(file, std::ios::binary);
  if (!in) return Failed(file + ": cannot be opened");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Failed(file + ": cannot be read");
  return LoadSceneText(text, file, registry, bindings, isTemplate);
}

}  // namespace

LoadResult LoadSceneFile(const std::string& file, const ComponentRegistry& registry, const BindingTable& bindings) {
  return LoadFile(file, registry, bindings, false);
}

LoadResult LoadTemplateFile(const std::string& file, const ComponentRegistry& registry,
                            const BindingTable& bindings) {
  return LoadFile(file, registry, bindings, true);
}

LoadResult LoadSceneText(const std::string& text, const std::string& name, const ComponentRegistry& registry,
                         const BindingTable& bindings, bool isTemplate) {
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::parse_error& e) {
    return Failed(name + ": " + ParseErrorText(e, text));
  }

  TreeReader reader(name, registry, bindings);
  SceneRoots roots;
  if (isTemplate) {
    // A template file is the object itself, without the "objects" wrapper that a scene has. A null
    // result needs no handling here, since the reader's error is checked below.
    if (auto object = reader.ReadObject(root, "", "the root object", 0)) roots.push_back(std::move(object));
  } else {
    // Only an object is searched by key; for any other root the end iterator fills the place, and
    // the test below refuses it.
    auto objects = root.is_object() ? root.find("objects") : root.end();
    if (!root.is_object() || objects == root.end() || !objects->is_array())
      return Failed(name + ": a scene file is {\"objects\": [...]}");
    // The error check in the condition stops at the first faulty root, so later ones are not read.
    // An empty array is valid and gives a scene without objects.
    for (std::size_t i = 0; i < objects->size() && reader.Error().empty(); ++i)
      if (auto object = reader.ReadObject((*objects)[i], "", "object " + std::to_string(i), 0))
        roots.push_back(std::move(object));
  }
  // Roots read before the fault are destroyed on this return, along with everything below them.
  if (!reader.Error().empty()) return Failed(reader.Error());
  return roots;
}

}  // namespace engine
