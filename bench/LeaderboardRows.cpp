// leaderboard-rows: the main-thread cost of one leaderboard reply with ten rows: "LBR" through the
// dispatch table (records, own entry, rows read) and the frame that builds the ten rows from their
// template and destroys the previous ten. Prints the median, p99 and maximum of many replies.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "engine/scene/Scene.hpp"
#include "game/GameRegistration.hpp"
#include "game/net/ResHandlers.hpp"
#include "HeadlessGame.hpp"
#include "platform/headless/HeadlessRunner.hpp"

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// Sorts the caller's vector in place, so the samples lose their run order. It needs at least one
// sample, which main ensures by running 50 rounds or more.
void Report(const char* what, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  // The index is cut down to a whole number, with no interpolation: for 2000 samples p99 is
  // element 1979 and the median element 999.
  auto at = [&](double q) { return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))]; };
  std::printf("%-36s n=%zu  median %.1f us  p99 %.1f us  max %.1f us\n", what, micros.size(), at(0.5), at(0.99),
              micros.back());
}

}  // namespace

int main(int argc, char** argv) {
  // Text that atoi cannot read gives 0, which the lower bound turns into 50 rounds.
  const int rounds = argc > 1 ? std::max(50, std::atoi(argv[1])) : 2000;
  std::unique_ptr<platform::HeadlessRunner> headless = bench::StartHeadlessGame("leaderboard-rows");
  if (!headless) return 1;
  platform::HeadlessRunner& runner = *headless;
  // The first frame runs here, outside the timings.
  runner.Step();

  Json rows = Json::array();
  for (int i = 0; i < 10; ++i)
    rows.push_back({{"_id", "id-" + std::to_string(i)}, {"un", "Player " + std::to_string(i)},
                    {"pp", std::to_string(i + 1)}, {"coins", 90000 - 700 * i}});
  const Json data = {{"top10", rows}, {"user", {{"_id", "me"}, {"un", "Me"}, {"pp", "7"}, {"coins", 1200}}}, {"rank", 42}};
  // After these rounds each timed frame has ten earlier rows to destroy as well as ten to build.
  for (int i = 0; i < 20; ++i) {  // warm-up
    game::DispatchRes("LBR", &data);
    runner.Step();
  }

  std::vector<double> reply;
  std::vector<double> frame;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    if (!game::DispatchRes("LBR", &data)) {
      std::fprintf(stderr, "leaderboard-rows: the reply was not handled\n");
      return 1;
    }
    // One reading both ends the reply's interval and starts the frame's, so no time falls between
    // the two.
    const auto t1 = Clock::now();
    runner.Step();
    const auto t2 = Clock::now();
    reply.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    frame.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
  // Looked up once the timing is over. Exactly ten children shows that rows were built and that
  // those of earlier replies did not pile up.
  engine::GameObject* content = runner.Resolve("LeaderboardCanvas/LBPanel/SafeArea/LeaderboardScroll/Viewport/Content");
  if (!content || content->Children().size() != 10) {
    std::fprintf(stderr, "leaderboard-rows: expected ten rows\n");
    return 1;
  }
  Report("LBR (10 rows) through the table", reply);
  Report("the next frame (old rows destroyed)", frame);
  return 0;
}
