// online-frame: the cost of one frame of the online playing screen on the headless platform. The
// real scene, a 7 x 7 online match opened through the match-start messages, a board half full of
// letters with lines drawn, both turn rings counting down; then many frames are timed one by one
// and the figures printed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/ProcessState.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/GameRegistration.hpp"
#include "game/board/Cell.hpp"
#include "game/board/PlayingController.hpp"
#include "game/board/RectGrid.hpp"
#include "game/online/MoveResponse.hpp"
#include "game/online/PlayerDetails.hpp"
#include "game/online/TurnStartTimer.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/shell/GameController.hpp"
#include "HeadlessGame.hpp"
#include "platform/headless/HeadlessRunner.hpp"

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

Json Parse(const std::string& text) { return Json::parse(text); }

}  // namespace

int main(int argc, char** argv) {
  int frames = 20000;
  if (argc > 1) frames = std::max(100, std::atoi(argv[1]));
  engine::ProcessState::ResetAll();
  std::unique_ptr<platform::HeadlessRunner> headless = bench::StartHeadlessGame("online-frame");
  if (!headless) return 1;
  platform::HeadlessRunner& runner = *headless;
  runner.Advance(3.5);
  game::PlayerData::_myid = "me";
  game::GameController::gcInstance->myColor = "Red";
  game::GameController::gcInstance->WaitForOpponent();

  const Json pd = Parse(R"({"userInfo":{"_id":"me","un":"Me","pp":"4"},"compInfo":{"_id":"them","un":"Them","pp":"9"},)"
                        R"("tos":"them","boardsize":7})");
  game::PlayerDetails::PlayerDataFromDict(&pd);
  const Json gst = Parse(R"({"timer":5})");
  game::PlayerDetails::GetGSTData(&gst);
  runner.Advance(5.6);

  // Half the board filled by the opponent, a line through every O of the middle row.
  const Json tst = Parse(R"({"tos":"them","timer":10})");
  for (int y = 0; y < 7; y += 2)
    for (int x = 0; x < 7; ++x) {
      game::TurnStartTimer::GettstData(&tst);
      const std::string letter = (x % 2 == 1) ? "O" : "S";
      std::string lines = "[]";
      if (letter == "O")
        lines = R"([{"sosDir":[1,0],"oCellcubeindex":[)" + std::to_string(x) + "," + std::to_string(y) + "]}]";
      const Json mour = Parse(R"({"cellIndex":[)" + std::to_string(x) + "," + std::to_string(y) + R"(],"cellType":")" +
                              letter + R"(","issosoccure":false,"SOSDict":)" + lines + R"(,"soscnt":3,"tos":"them"})");
      game::MoveResponse::GetMOURData(&mour);
    }
  game::TurnStartTimer::GettstData(&tst);
  runner.Step();
  // The screen being measured must be the one meant.
  const game::RectGrid* grid = game::RectGrid::inst.Get();
  engine::GameObject* screen = runner.Resolve("MainCanvas/MultiplayerPlayingScreenBg");
  int letters = 0;
  int lines = 0;
  if (grid)
    for (const auto& [key, cell] : grid->cells())
      if (const game::Cell* alive = cell.Get())
        for (const auto& child : alive->Owner().Children()) (child->Name() == "Player" ? letters : lines) += 1;
  if (!grid || grid->cells().Size() != 49 || !screen || !screen->ActiveSelf() || letters != 28 || lines != 12) {
    std::fprintf(stderr, "online-frame: the online match did not open as planned (%d letters, %d lines)\n", letters,
                 lines);
    return 1;
  }

  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const auto start = Clock::now();
    runner.Step();
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  double sum = 0;
  for (double m : micros) sum += m;
  const auto at = [&](double q) {
    return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))];
  };
  std::printf("online-frame: %d frames of the online playing screen (7x7, 28 letters, 12 lines, rings running)\n",
              frames);
  std::printf("  mean %.1f us  p50 %.1f us  p99 %.1f us  max %.1f us  (target: 200 us)\n", sum / frames, at(0.5),
              at(0.99), micros.back());
  return 0;
}
