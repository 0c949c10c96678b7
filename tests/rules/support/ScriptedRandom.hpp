#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

#include "rules/Random.hpp"

namespace rulestest {

// Hands out the scripted values in order and records every range asked for, so a test can pin both
// the draws and their order. Running dry is a test failure: the code drew more than expected.
class ScriptedRandom final : public rules::Random {
 public:
  explicit ScriptedRandom(std::vector<int> script = {}) : script_(script.begin(), script.end()) {}

  int Range(int minInclusive, int maxExclusive) override {
    asked.emplace_back(minInclusive, maxExclusive);
    if (script_.empty()) {
      ADD_FAILURE() << "unexpected draw from [" << minInclusive << "," << maxExclusive << ")";
      return minInclusive;
    }
    const int value = script_.front();
    script_.pop_front();
    return value;
  }

  std::vector<std::pair<int, int>> asked;

 private:
  std::deque<int> script_;
};

}  // namespace rulestest
