// libFuzzer target for the game server's request dispatch: GameServer with the real store (SQLite
// in memory), services and lobby behind it, on simulated timers, driven through detached sockets
// (no network), all on one thread: the store's jobs run inline (no worker thread to hand them to),
// so one input costs what its requests cost and nothing waits. The input is a script, one step a line; its first byte picks one of four socket
// slots and its second the step:
//   r<text>   the socket sends "req" with the text as its one argument
//   j<json>   the socket sends "req" with the JSON array as its arguments (any shape)
//   e<name>   the socket sends another event
//   c         the socket's connection ends; the slot's next step connects a new one
//   d         the server takes the socket down (as its rate limit does)
//   t<n>      n*100 ms of simulated time pass (turn timers, robots, the rate limit's refill)
//   m<a> <b>  the admin schedules maintenance in a seconds for b seconds (a notice goes out first)
//   x         the admin cancels the maintenance
// Every store answer lands before the next step. Nothing may crash and no handler may throw; every
// message the server sends is a "res" envelope {"en": text, "data": ...}; and after the script the
// store's ledger balances and no balance is negative. With SOS_FUZZ_ECHO set in the environment,
// every message sent is also printed, one line each (the socket's id, then the JSON): what the
// game's dispatch fuzzer takes as seeds.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <nlohmann/json.hpp>

#include "server/app/LobbyDesk.hpp"
#include "server/core/GameServer.hpp"
#include "server/core/ServerConfig.hpp"
#include "server/core/ServerLog.hpp"
#include "server/match/SimulatedTimers.hpp"
#include "server/store/SqliteStore.hpp"
#include "server/store/StoreWorker.hpp"
#include "server/wiring/StoreServices.hpp"
#include "sio/server/DetachedSocket.hpp"

namespace {

using Json = nlohmann::ordered_json;
constexpr int kSlots = 4;

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "server dispatch fault: %s\n", what.c_str());
  std::abort();
}

void CheckSent(const std::string& socketId, std::string_view event, const sio::ServerSocket::Args& args) {
  if (event != "res") Fault("emitted " + std::string(event));
  if (args.size() != 1 || !args[0].is_object()) Fault("a res that is not one object");
  const auto en = args[0].find("en");
  if (en == args[0].end() || !en->is_string() || !args[0].contains("data")) Fault("a res without en and data");
  static const bool echo = std::getenv("SOS_FUZZ_ECHO") != nullptr;
  if (echo) std::printf("%s %s\n", socketId.c_str(), args[0].dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
}

// The store every input runs on: the schema, the house and the robots, made once per process and
// marked; what an input changed is rewound after it, so each input starts from the same store.
// One connection for the whole run keeps its statements prepared. Completions go to the
// io_context of the input under way.
struct Backend {
  boost::asio::io_context* io = nullptr;
  server::SqliteStore* sqlite = nullptr;
  std::unique_ptr<server::StoreWorker> worker;

  explicit Backend(const server::StoreSettings& settings) {
    auto store = server::SqliteStore::Open(":memory:", settings);
    sqlite = store.get();
    worker = std::make_unique<server::StoreWorker>(
        std::move(store), [this](std::function<void()> completion) { if (io) boost::asio::post(*io, std::move(completion)); },
        server::StoreWorker::Inline{});
    worker->SetLog([](std::string_view) {});
    { server::StoreServices robots(*worker, ""); }
    Run([this] { sqlite->Mark(); });
  }

  template <class F>
  void Run(F step) {
    worker->Call<int>([&](server::Store&) {
      step();
      return 0;
    });
  }
};

Backend& TheBackend(const server::StoreSettings& settings) {
  static Backend backend(settings);
  return backend;
}

// One fuzz input's whole server, fresh each time so a crash replays from its input alone.
struct World {
  boost::asio::io_context io;
  server::SimulatedTimers timers;
  server::ServerConfig config;
  server::ServerLog log{[](server::LogLevel, std::string_view) {}};
  Backend* backend = nullptr;
  server::StoreWorker* worker = nullptr;
  std::unique_ptr<server::StoreServices> services;
  std::unique_ptr<server::GameServer> game;
  std::unique_ptr<server::LobbyDesk> lobby;
  std::unique_ptr<sio::DetachedSocket> slots[kSlots];
  int nextSocket = 0;

  World() {
    config.adSecret = "fuzz-secret";
    // Every input's sockets are one address: new devices must keep reaching the signed-in paths.
    config.newAccountsPerAddress = 1'000'000'000;
    server::StoreSettings settings;
    settings.startCoins = config.startCoins;
    settings.bonusAmounts = config.bonusAmounts;
    backend = &TheBackend(settings);
    backend->io = &io;
    worker = backend->worker.get();
    services = std::make_unique<server::StoreServices>(*worker, config.adSecret);
    services->Cache().SetClock([this] { return timers.Now(); });
    game = std::make_unique<server::GameServer>(io, timers, config, *services, log);
    game->SetClock([this] { return timers.Now(); });
    lobby = std::make_unique<server::LobbyDesk>(config, *game, *services, timers, log, 7);
    game->SetMatchDesk(lobby.get());
    game->SetSocialVerifier(nullptr, true);
  }

  ~World() {
    for (auto& slot : slots) slot.reset();
    lobby->VoidAll();
    Settle();
    game->SetMatchDesk(nullptr);
    lobby.reset();
    game.reset();
    services.reset();
    worker->RunPending();
    backend->io = nullptr;
    backend->Run([this] { backend->sqlite->Rewind(); });
  }

  // Until no store answer, posted call or due timer is left.
  void Settle() {
    for (int round = 0; round < 64; ++round) {
      std::size_t ran = worker->RunPending();
      io.restart();
      ran += io.poll();
      const std::size_t before = timers.Pending();
      timers.RunDue();
      if (ran == 0 && timers.Pending() == before) return;
    }
  }

  sio::DetachedSocket& Slot(int index) {
    auto& slot = slots[index];
    if (!slot || !slot->Socket().Connected()) {
      slot.reset();
      const std::string id = "s" + std::to_string(nextSocket++);
      slot = std::make_unique<sio::DetachedSocket>(
          id, [id](std::string_view event, const sio::ServerSocket::Args& args) { CheckSent(id, event, args); });
      // The server validates before it acts: a handler that throws left its work half done.
      slot->OnLog([](const std::string& line) { Fault("socket " + line); });
      game->Connected(slot->Socket());
    }
    return *slot;
  }

  void Step(std::string_view line) {
    if (line.size() < 2) return;
    const int index = static_cast<unsigned char>(line[0]) % kSlots;
    const std::string rest(line.substr(2));
    switch (line[1]) {
      case 'r':
        Slot(index).Deliver("req", {Json(rest)});
        break;
      case 'j': {
        Json args = Json::parse(rest, nullptr, false);
        if (!args.is_array()) args = Json::array({args});
        Slot(index).Deliver("req", sio::ServerSocket::Args(args.begin(), args.end()));
        break;
      }
      case 'e':
        Slot(index).Deliver(rest, {Json(rest)});
        break;
      case 'c':
        if (slots[index]) slots[index]->End("transport close");
        break;
      case 'd':
        Slot(index).Socket().Disconnect();
        break;
      case 'm': {
        char* end = nullptr;
        const long start = std::strtol(rest.c_str(), &end, 10);
        const long length = std::strtol(end, nullptr, 10);
        if (start < 0 || start > 600 || length <= 0 || length > 600) break;
        game->MaintenanceWindow().Schedule(std::chrono::seconds(start), std::chrono::seconds(length),
                                           std::chrono::seconds(start / 2), "maintenance");
        break;
      }
      case 'x':
        game->MaintenanceWindow().Cancel();
        break;
      case 't': {
        long tenths = std::strtol(rest.c_str(), nullptr, 10);
        if (tenths < 0 || tenths > 3000) tenths = 1;
        timers.Advance(std::chrono::milliseconds(100 * tenths));
        break;
      }
      default:
        break;
    }
    Settle();
  }

  void CheckLedger() {
    std::optional<Json> report;
    services->CheckLedger([&](Json r) { report = std::move(r); });
    Settle();
    if (!report) Fault("no ledger report");
    if (!(*report)["ok"].get<bool>() || (*report)["negativeBalances"].get<std::int64_t>() != 0) {
      Fault("ledger: " + report->dump());
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  World world;
  std::size_t start = 0;
  int steps = 0;
  while (start < script.size() && steps++ < 200) {
    std::size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    world.Step(script.substr(start, end - start));
    start = end + 1;
  }
  // Lets every running match end (turn time-outs), then the books must balance.
  for (int i = 0; i < 40 && world.timers.Pending() > 0; ++i) {
    world.timers.Advance(world.timers.UntilNext());
    world.Settle();
  }
  world.CheckLedger();
  return 0;
}
