#pragma once

#include "support/TempDir.hpp"

namespace server::contract {

// One per server under test: its data folder and its config file.
class TempDir : public sos::test::TempDir {
 public:
  TempDir() : sos::test::TempDir("sos-contract") {}
};

}  // namespace server::contract
