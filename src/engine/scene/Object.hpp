#pragma once

#include <memory>
#include <type_traits>

namespace engine {

// Base of everything a handle can point at (game objects and components). An object owns a small
// shared token that it clears when it dies, so a Ref taken earlier reads as empty afterwards instead
// of dangling. Copying an object gives the copy a token of its own.
class Object {
 public:
  Object() : token_(std::make_shared<Object*>(this)) {}
  Object(const Object&) : token_(std::make_shared<Object*>(this)) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { *token_ = nullptr; }

  const std::shared_ptr<Object*>& Token() const { return token_; }

 private:
  std::shared_ptr<Object*> token_;
};

// A non-owning handle that knows when its object is gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {  // NOLINT: implicit on purpose, like a pointer
    if (object) token_ = static_cast<const Object*>(object)->Token();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  T* Get() const { return token_ && *token_ ? static_cast<T*>(*token_) : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

 private:
  std::shared_ptr<Object*> token_;
};

}  // namespace engine
