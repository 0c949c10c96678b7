// match-load: how much game-thread time the lobby and its referees take per move. N scripted
// players join one room (paired two by two; an odd one out gets a robot) and play random moves the
// moment their turn starts, on a simulated clock (no waiting), with ports that serialise every
// message as the server would and answer the store at once. It prints one line of figures: matches
// and moves per second of game-thread time and the mean cost of one move, all included.

#include <charconv>
#include <chrono>
#include <cstring>
#include <iostream>
#include <map>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "rules/Board.hpp"
#include "server/match/Lobby.hpp"
#include "server/match/SimulatedTimers.hpp"

namespace {

using Json = nlohmann::ordered_json;

// Appends rather than operator+ chains, which g++ 12 warns about wrongly at -O2.
std::string Cat(std::string_view a, std::string_view b, std::string_view c = {}, std::string_view d = {},
                std::string_view e = {}) {
  std::string text(a);
  text.append(b).append(c).append(d).append(e);
  return text;
}

// Answers the store at once (on the next clock step) and plays each human's turn with a random
// empty cell as soon as it starts.
class LoadPorts final : public server::MatchPorts {
 public:
  explicit LoadPorts(server::SimulatedTimers& timers) : timers_(timers) {}
  server::Lobby* lobby = nullptr;
  std::size_t bytes = 0;
  std::size_t messages = 0;

  void Broadcast(std::string_view, const Json&) override {}
  void SendToUser(const server::UserId& user, std::string_view event, const Json& data) override {
    bytes += data.dump().size();
    ++messages;
    if (event == "PD") boards_[user] = rules::Board();
    if (event == "MOUR") {
      boards_[user].Place({data["cellIndex"][0], data["cellIndex"][1]},
                          data["cellType"] == "S" ? rules::Letter::S : rules::Letter::O, rules::Seat::PlayerOne);
    }
    if (event == "TST" && data["tos"] == user) {
      timers_.After(server::Timers::Duration::zero(), [this, user] {
        const auto empty = boards_[user].EmptyCells();
        if (empty.empty()) return;
        const auto cell = empty[std::uniform_int_distribution<std::size_t>(0, empty.size() - 1)(random_)];
        lobby->Move(user, Json{{"cellIndex", Cat("[", std::to_string(cell.x), ",", std::to_string(cell.y), "]")},
                               {"cellType", random_() % 2 ? "S" : "O"}});
      });
    }
  }
  void PushBalance(const server::UserId&, std::int64_t) override {}
  std::string NewMatchId() override { return Cat("m", std::to_string(++ids_)); }
  void Escrow(const server::EscrowRequest&, std::function<void(const server::EscrowResult&)> done) override {
    timers_.After(server::Timers::Duration::zero(), [done] {
      server::EscrowResult result;
      result.ok = true;
      result.balances = {1000, 1000};
      done(result);
    });
  }
  void Settle(const server::Settlement&, std::function<void(const server::SettlementResult&)> done) override {
    timers_.After(server::Timers::Duration::zero(), [done] {
      server::SettlementResult result;
      result.ok = true;
      done(result);
    });
  }
  // The store never fails here: nothing is ever held.
  bool Hold(const server::Settlement&) override { return false; }
  void Release(const std::string&) override {}
  server::MatchPlayer PickRobot(std::int64_t) override {
    return {"robot", "Robot", "5", "robot-socket", true, 5000};
  }
  void Log(LogLevel, std::string_view) override {}

 private:
  server::SimulatedTimers& timers_;
  std::map<server::UserId, rules::Board> boards_;
  std::mt19937 random_{1};
  std::uint64_t ids_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  long matches = 2000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--matches") == 0) {
      const char* text = argv[i + 1];
      std::from_chars(text, text + std::strlen(text), matches);
    }
  }
  if (matches <= 0) {
    std::cerr << "usage: match-load [--matches N]\n";
    return 2;
  }

  server::SimulatedTimers timers;
  LoadPorts ports(timers);
  server::Lobby lobby(server::MatchRules{}, ports, timers, 1);
  ports.lobby = &lobby;

  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < matches; ++i) {
    const std::string id = Cat("u", std::to_string(i));
    lobby.BetAccepted(id, 100);
    lobby.WaitForRoom({id, "Player", "3", Cat("s", id), false, 1000}, Json{{"coins", 100}, {"boardSize", "[7,7]"}});
  }
  // All matches play out together; a lone player's robot comes after 10 simulated seconds.
  while (timers.Pending() > 0) timers.Advance(std::chrono::milliseconds(100));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const auto& stats = lobby.Stats();
  std::cout << "match-load: " << stats.matchesEnded << " matches, " << stats.movesTaken << " moves, "
            << ports.messages << " messages (" << ports.bytes / 1024 << " KiB) in " << seconds << " s: "
            << static_cast<double>(stats.matchesEnded) / seconds << " matches/s, "
            << static_cast<double>(stats.movesTaken) / seconds << " moves/s, "
            << seconds * 1e6 / static_cast<double>(std::max<std::uint64_t>(1, stats.movesTaken)) << " us/move\n";
  return stats.matchesEnded == static_cast<std::uint64_t>((matches + 1) / 2) ? 0 : 1;
}
