#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/Result.hpp"

namespace engine {

class GameObject;
class ComponentRegistry;
class BindingTable;

// Reads object trees from the JSON scene and template files under assets/.
// The format (one object):
//   { "name": "Board", "tag": "Untagged", "active": true,
//     "position": [x, y, z], "rotation": degrees, "scale": [x, y, z],
//     "components": [ { "type": "RectTransform", "anchorMin": [0, 0], ... },
//                     { "type": "Button", "onClick": ["GameController.GameWithComp"] } ],
//     "children": [ ... ] }
// A scene file is { "objects": [ ... ] }; a template file is one object.
// Any fault (malformed JSON, unknown component type, unknown binding, a property of the wrong type)
// fails the whole load with an error naming the file and the object path ("Canvas/Panel/Button").
// On success the root objects, in file order (a template file has one); no objects on failure.
using SceneRoots = std::vector<std::unique_ptr<GameObject>>;
using LoadResult = base::Result<SceneRoots, std::string>;

LoadResult LoadSceneFile(const std::string& file, const ComponentRegistry& registry, const BindingTable& bindings);
LoadResult LoadTemplateFile(const std::string& file, const ComponentRegistry& registry, const BindingTable& bindings);
// The same from text already in memory; `name` stands for the file in error messages.
LoadResult LoadSceneText(const std::string& text, const std::string& name, const ComponentRegistry& registry,
                         const BindingTable& bindings, bool isTemplate = false);

}  // namespace engine
