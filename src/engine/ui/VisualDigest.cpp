/*
 * Walks the scene depth first from its roots and feeds each object's drawn state into one running
 * 64-bit hash. Of starts with the screen size and root count, then AddObject adds an object, its
 * components and its children in turn. The hash depends on order, so the sequence of Add calls is
 * part of the result. A drawn field that is not added here can change without moving the digest.
 */
#include "engine/ui/VisualDigest.hpp"

#include <cstring>
#include <string>
#include <type_traits>

#include "engine/scene/Camera.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/res/Sprite.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/SpriteRenderer.hpp"
#include "engine/ui/Text.hpp"

namespace engine {
namespace {

// FNV-1a over the bytes of each value: fast, and good enough to tell one frame from the next.
class Hasher {
 public:
  // Hashes the raw bytes, so T must have no padding, whose contents could differ between equal
  // values. Bytes also tell 0.0f from -0.0f.
  template <class T>
    requires std::is_trivially_copyable_v<T>
  void Add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    Bytes(bytes, sizeof(T));
  }
  // The length goes first so neighbouring strings cannot run together: "ab" then "c" differs from
  // "a" then "bc".
  void Add(const std::string& text) {
    Add(text.size());
    Bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  }
  void Add(const Vec2& v) {
    Add(v.x);
    Add(v.y);
  }
  void Add(const Vec3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Add(const Color& c) {
    Add(c.r);
    Add(c.g);
    Add(c.b);
    Add(c.a);
  }
  // The address is the identity, so digests compare only within one run of the program.
  void Add(const Sprite* sprite) {
    Add(reinterpret_cast<std::uintptr_t>(sprite));
    if (sprite) {
      Add(sprite->pixelSize);
      Add(sprite->pixelsPerUnit);
    }
  }
  std::uint64_t Value() const { return hash_; }

 private:
  void Bytes(const unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      hash_ ^= data[i];
      // Unsigned overflow wraps modulo 2^64, which the hash relies on.
      hash_ *= 1099511628211ull;
    }
  }
  std::uint64_t hash_ = 14695981039346656037ull;
};

void AddObject(Hasher& h, const GameObject& object) {
  // Both go in before the early return, so switching an object on or off moves the digest, while
  // changes below an inactive one do not.
  h.Add(object.Serial());
  h.Add(object.ActiveSelf());
  // An inactive object draws nothing, and neither does anything below it.
  if (!object.ActiveSelf()) return;
  h.Add(object.transform.localPosition);
  h.Add(object.transform.localRotation);
  h.Add(object.transform.localScale);
  for (const auto& component : object.Components()) {
    const Component* c = component.get();
    // A component matching no branch adds nothing, so a new drawn type needs a branch of its own.
    if (const auto* rect = dynamic_cast<const RectTransform*>(c)) {
      h.Add(rect->anchorMin);
      h.Add(rect->anchorMax);
      h.Add(rect->pivot);
      h.Add(rect->sizeDelta);
      h.Add(rect->AnchoredPosition());
    } else if (const auto* image = dynamic_cast<const Image*>(c)) {
      h.Add(image->enabled);
      h.Add(image->sprite.Path());
      h.Add(image->GetSprite());
      h.Add(image->color);
      h.Add(image->type);
      h.Add(image->fillMethod);
      h.Add(image->fillOrigin);
      h.Add(image->fillClockwise);
      h.Add(image->preserveAspect);
      h.Add(image->FillAmount());
    } else if (const auto* text = dynamic_cast<const Text*>(c)) {
      h.Add(text->enabled);
      h.Add(text->text);
      h.Add(text->fontSize);
      h.Add(text->color);
      h.Add(text->alignment);
      h.Add(text->bold);
      h.Add(text->fit);
      h.Add(text->minFontSize);
    } else if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(c)) {
      h.Add(sprite->enabled);
      h.Add(sprite->sprite.Path());
      // This can load the sprite on first use. The path alone would not do: it stays the same when
      // a sprite that was null for want of an engine becomes available.
      h.Add(sprite->GetSprite());
      h.Add(sprite->color);
      h.Add(sprite->sortingOrder);
      h.Add(sprite->flipX);
      h.Add(sprite->flipY);
    } else if (const auto* field = dynamic_cast<const InputField*>(c)) {
      h.Add(field->Text());
      h.Add(field->placeholder);
      h.Add(field->IsFocused());
    } else if (const auto* canvas = dynamic_cast<const Canvas*>(c)) {
      h.Add(canvas->sortingOrder);
      h.Add(canvas->referenceSize);
    } else if (const auto* camera = dynamic_cast<const Camera*>(c)) {
      h.Add(camera->enabled);
      h.Add(camera->orthographic);
      h.Add(camera->orthographicSize);
      h.Add(camera->referenceSize);
      h.Add(camera->backgroundColor);
    } else if (const auto* scroll = dynamic_cast<const ScrollRect*>(c)) {
      // The content's own box moves as it scrolls; what is left is whether it clips at all.
      h.Add(scroll->enabled);
    }
  }
  // The count records the tree's shape: A holding B holding C gives counts 1, 1, 0, while A
  // holding both B and C gives 2, 0, 0.
  h.Add(object.Children().size());
  for (const auto& child : object.Children()) AddObject(h, *child);
}

}  // namespace

std::uint64_t VisualDigest::Of(const Scene& scene, Vec2 screen) {
  Hasher h;
  h.Add(screen);
  h.Add(scene.Roots().size());
  for (const auto& root : scene.Roots()) AddObject(h, *root);
  return h.Value();
}

}  // namespace engine
