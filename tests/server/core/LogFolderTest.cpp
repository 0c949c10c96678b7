#include "server/core/LogFolder.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace server::test {
namespace {

using namespace std::chrono_literals;

// Each step: at this many ms, a line of this reason; what is written (nothing when folded).
struct Step {
  int atMs;
  const char* reason;
  std::optional<std::string> written;
};

TEST(LogFolder, WritesOneLinePerIntervalAndReasonWithTheFoldedCount) {
  LogFolder folder(10s);
  const auto start = LogFolder::Clock::time_point{} + 1h;
  const std::vector<Step> steps{
      {0, "drop", "line"},
      {1, "drop", std::nullopt},
      {9999, "drop", std::nullopt},
      {5000, "limit", "line"},  // another reason has its own interval
      {10000, "drop", "line (2 more like it folded in the last 10 s)"},
      {10001, "drop", std::nullopt},
      {14999, "limit", std::nullopt},
      {15000, "limit", "line (1 more like it folded in the last 10 s)"},
      {45000, "drop", "line (1 more like it folded in the last 35 s)"},
      {60000, "drop", "line"},  // nothing folded since: as it is
  };
  for (const auto& step : steps) {
    EXPECT_EQ(folder.Admit(step.reason, "line", start + std::chrono::milliseconds(step.atMs)), step.written)
        << step.reason << " at " << step.atMs << " ms";
  }
  EXPECT_EQ(folder.Folded("drop"), 0u);
  EXPECT_EQ(folder.Admit("drop", "line", start + 60001ms), std::nullopt);
  EXPECT_EQ(folder.Folded("drop"), 1u);
  EXPECT_EQ(folder.Folded("never"), 0u);

  // At a stop: what was folded since each reason's last line, once.
  EXPECT_EQ(folder.Admit("limit", "line", start + 60001ms), "line");
  EXPECT_EQ(folder.Admit("limit", "line", start + 60002ms), std::nullopt);
  using Counts = std::vector<std::pair<std::string, std::uint64_t>>;
  EXPECT_EQ(folder.TakeFolded(), (Counts{{"drop", 1}, {"limit", 1}}));
  EXPECT_EQ(folder.TakeFolded(), Counts{});
}

}  // namespace
}  // namespace server::test
