#pragma once

#include "engine/core/Math.hpp"

namespace engine {

class Scene;
class Input;

// Delivers this frame's pointer release to the interface: the topmost active, interactable
// selectable (Button, Toggle, InputField) under the pointer gets it, looking at canvases from the
// highest sortingOrder down and, within a canvas, from the last drawn object back (later siblings
// and children draw over earlier ones). Raw pointer state stays readable by behaviours.
// Returns whether a widget took the release.
bool DispatchPointer(Scene& scene, const Input& input, Vec2 screen);

}  // namespace engine
