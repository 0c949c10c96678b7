#pragma once

#include <stdexcept>
#include <string>

namespace server {

// A store that cannot do its work at all: the database cannot be opened, is of a newer schema, or
// a statement failed. Rule outcomes (cannot pay, already claimed, ...) are results, never this.
class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace server
