#pragma once

#include "engine/core/Math.hpp"

namespace engine {

class GameObject;
class Scene;
class Input;

// Delivers this frame's pointer release to the interface. What is under the pointer is the topmost
// active object of a canvas whose box contains the point and that catches the pointer: an enabled
// selectable (Button, Toggle, InputField) or an enabled Image with raycastTarget. Canvases are looked
// at from the highest sortingOrder down and, within equal orders, from the last drawn object back
// (later siblings and children draw over earlier ones). The first enabled selectable on that object
// or above it answers (so a button's own icon passes the click to it): when interactable it is
// clicked, toggled or focused; otherwise, or with no selectable there, the release stops at that
// object and nothing beneath it is clicked, which is how a modal panel guards what it covers.
// Any focused InputField other than the one that answers ends its edit first.
// Raw pointer state stays readable by behaviours.
// Returns whether the release landed on the interface (clicked or stopped there), so the world
// beneath should not react to it.
bool DispatchPointer(Scene& scene, const Input& input, Vec2 screen);

// The interface object a release at point would land on, found exactly as DispatchPointer finds
// it (before any edit ends), or null when the release would pass to the world beneath. Tools use
// it to tell what covers an object; it changes nothing.
GameObject* PointerTarget(const Scene& scene, Vec2 point, Vec2 screen);

}  // namespace engine
