#pragma once

#include <stdexcept>
#include <utility>
#include <variant>

namespace base {

// An error on its way into a Result, for when the value and error types are the same.
template <class E>
struct Failure {
  E error;
};
template <class E>
Failure<std::decay_t<E>> Fail(E&& error) {
  return {std::forward<E>(error)};
}

// What a fallible operation at a layer boundary gives back: its value, or why there is none.
// The one error shape of our own code (std::expected arrives after our compiler): no out
// parameters beside a bool, no null with only a log line, no exception across the boundary.
// It is a std::variant<T, E> underneath, so std::get_if and std::holds_alternative work on it as
// well. For an operation with nothing to give back, T is std::monostate (see Status).
template <class T, class E>
class Result : public std::variant<T, E> {
 public:
  using Variant = std::variant<T, E>;
  using Variant::Variant;
  Result(Failure<E> failure) : Variant(std::in_place_index<1>, std::move(failure.error)) {}

  bool has_value() const { return this->index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return Checked(*this); }
  const T& value() const& { return Checked(*this); }
  T&& value() && { return std::move(Checked(*this)); }
  T& operator*() & { return std::get<0>(*this); }
  const T& operator*() const& { return std::get<0>(*this); }
  T* operator->() { return &std::get<0>(*this); }
  const T* operator->() const { return &std::get<0>(*this); }

  // Only on a failed result.
  E& error() & { return std::get<1>(*this); }
  const E& error() const& { return std::get<1>(*this); }

 private:
  template <class Self>
  static auto& Checked(Self& self) {
    if (!self.has_value()) throw std::logic_error("value() of a failed Result");
    return std::get<0>(self);
  }
};

template <class E>
using Status = Result<std::monostate, E>;

}  // namespace base
