#pragma once

#include <array>
#include <cstddef>

namespace rules {

// A list with its capacity fixed at compile time, so that looking up neighbours or lines on every
// move never touches the heap. Not a general container: it only grows, and an item beyond the
// capacity is dropped (callers size it so that this cannot happen).
template <class T, std::size_t kCapacity>
class FixedList {
 public:
  using value_type = T;
  using const_iterator = const T*;

  void PushBack(const T& item) {
    if (size_ < kCapacity) items_[size_++] = item;
  }

  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  const T& operator[](std::size_t i) const { return items_[i]; }

  // Lower-case so that range-for and the standard algorithms accept the list.
  const T* begin() const { return items_.data(); }
  const T* end() const { return items_.data() + size_; }

 private:
  std::array<T, kCapacity> items_{};
  std::size_t size_ = 0;
};

}  // namespace rules
