// res-dispatch: the main-thread cost of one server message. A "MOUR" carrying two lines goes
// through the network manager's Onres (envelope checks, table look-up) into a registered handler
// that reads every value the way the match handler does. Prints the median, p99 and maximum of
// many single dispatches; a second figure adds the Socket.IO packet decode in front.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "game/GameRegistration.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/net/ResHandlers.hpp"
#include "HeadlessGame.hpp"
#include "platform/headless/HeadlessRunner.hpp"
#include "sio/codec/Packet.hpp"

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// The adjacent literals join into one JSON text. "soscnt" is text here while the indices are
// numbers, so both branches of Int are exercised.
constexpr const char* kMour =
    R"({"en":"MOUR","data":{"cellIndex":[3,4],"cellType":"S","issosoccure":true,)"
    R"("SOSDict":[{"sosDir":[1,0],"oCellcubeindex":[4,4]},{"sosDir":[0,1],"oCellcubeindex":[3,5]}],)"
    R"("soscnt":"2","tos":"u-6f1c"}})";

// dirs and os run in parallel: entry i of each comes from the same line of "SOSDict".
struct Move {
  int x = 0, y = 0;
  std::string letter;
  bool made = false;
  std::vector<std::pair<int, int>> dirs, os;
  int soscnt = 0;
  std::string tos;
};
// Holds the last move read, so main can check that the handler really did its work.
Move sink;
long handled = 0;

// Takes 2 and "2" alike. Fractions, booleans, null and containers end in a MessageError.
int Int(const Json& value) {
  if (value.is_number_integer()) return value.get<int>();
  if (value.is_string()) return std::stoi(value.get<std::string>());
  throw game::MessageError("not a whole number");
}

// Fills a local Move key by key, in whatever order the keys arrive. Unknown keys are passed over
// and absent ones keep their defaults. A throw midway leaves sink and handled as they were, so
// handled counts complete reads only.
void ReadMour(std::string_view, const Json* data) {
  if (!data) throw game::MessageError("no data");
  Move move;
  for (const auto& [key, value] : data->items()) {
    if (key == "cellIndex") {
      move.x = Int(value.at(0));
      move.y = Int(value.at(1));
    } else if (key == "cellType") {
      move.letter = value.get<std::string>() == "S" ? "S_Selector" : "O_Selector";
    } else if (key == "issosoccure") {
      // As text, only the exact spelling "True" counts as true.
      move.made = value.is_boolean() ? value.get<bool>() : value.get<std::string>() == "True";
    } else if (key == "SOSDict") {
      // For kMour this gives dirs (1,0), (0,1) and os (4,4), (3,5).
      for (const Json& line : value) {
        move.dirs.emplace_back(Int(line.at("sosDir").at(0)), Int(line.at("sosDir").at(1)));
        move.os.emplace_back(Int(line.at("oCellcubeindex").at(0)), Int(line.at("oCellcubeindex").at(1)));
      }
    } else if (key == "soscnt") {
      move.soscnt = Int(value);
    } else if (key == "tos") {
      move.tos = value.get<std::string>();
    }
  }
  sink = std::move(move);
  ++handled;
}

void Report(const char* what, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  // Truncates to an existing sample: with 20000 of them, p99 is element 19799. An empty vector
  // would have no valid index, but main passes at least 100 samples.
  auto at = [&](double q) { return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))]; };
  std::printf("%-34s n=%zu  median %.2f us  p99 %.2f us  max %.2f us  (target p99 <= 50 us)\n", what, micros.size(),
              at(0.5), at(0.99), micros.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
  std::unique_ptr<platform::HeadlessRunner> headless = bench::StartHeadlessGame("res-dispatch");
  if (!headless) return 1;
  platform::HeadlessRunner& runner = *headless;
  runner.Step();
  game::NetworkManager* net = game::NetworkManager::instance.Get();
  if (!net) return 1;
  // Must precede the first Onres, because the check at the end expects every dispatch to have gone
  // through ReadMour.
  game::SetResHandler("MOUR", ReadMour);

  const std::vector<Json> args = {Json::parse(kMour)};
  // Socket.IO wire form: 2 marks an event packet, followed by a JSON array of the event name and
  // its arguments.
  const std::string packet = std::string("2[\"res\",") + kMour + "]";
  for (int i = 0; i < 1000; ++i) net->Onres(args);  // warm-up

  std::vector<double> onres;
  std::vector<double> decoded;
  onres.reserve(rounds);
  decoded.reserve(rounds);
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    net->Onres(args);
    const auto t1 = Clock::now();
    onres.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  // Here the interval also covers decoding the packet, parsing its payload and copying the
  // arguments out, as all of that is repeated for each message.
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    auto result = sio::DecodeSocket(packet);
    auto* socketPacket = std::get_if<sio::SocketPacket>(&result);
    if (!socketPacket) return 1;
    std::vector<Json> fromWire;
    const Json array = Json::parse(socketPacket->payload);
    // Element 0 is the event name "res", so the arguments start at 1.
    for (std::size_t k = 1; k < array.size(); ++k) fromWire.push_back(array[k]);
    net->Onres(fromWire);
    const auto t1 = Clock::now();
    decoded.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  // The warm-up's 1000 dispatches count too: 20000 rounds must give 41000 handled moves. The two
  // lines and the count of 2 are those in kMour.
  if (sink.dirs.size() != 2 || sink.soscnt != 2 || handled != 1000 + 2L * rounds) {
    std::fprintf(stderr, "res-dispatch: the handler did not read the move\n");
    return 1;
  }
  Report("MOUR through Onres + handler", onres);
  Report("packet decode + Onres + handler", decoded);
  return 0;
}
