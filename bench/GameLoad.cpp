/*
 * Puts a game server under load from playing bots and idle sockets and folds what they saw into
 * one result. RunGameLoad spreads the sockets over Workers, each with its own io_context, and
 * takes them through the same phases: idle sign-in, a hold, bot sign-in, play, close. OnEvery runs
 * a phase on one thread per worker and joins them all, so a Worker's state needs no lock and its
 * counters are read after the last join. During play the answers drive the bots: OnAnswer sends
 * the next request, while CheckDeadlines catches answers that never come. The server's own CPU
 * time and memory come from /proc, between and during the phases.
 */
#include "GameLoad.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <fstream>
#include <latch>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <nlohmann/json.hpp>

#include "EchoLoad.hpp"
#include "sio/client/Manager.hpp"

namespace sos::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

// Sizes Bot::filled. A "PD" with a larger side fails the bot, so x * side + y stays below 256.
constexpr int kMaxSide = 16;

// The text form of a received value, as the game reads it: a string unchanged, anything else dumped.
std::string TextOf(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

std::string Envelope(std::string_view event, const Json& data) {
  return Json{{"en", event}, {"data", data}}.dump();
}

// One socket: an idle guest that signs in and then only answers pings, or a bot that plays.
struct Bot {
  std::unique_ptr<sio::Manager> manager;
  std::string sno;
  std::string userId;
  bool idle = false;
  bool signedIn = false;
  bool done = false;    // stopped playing: out of coins, failed, or the run is over
  bool failed = false;  // its connection or sign-in failed; counted once
  // Set while this bot holds one of the plan's openWindow slots; Opened gives the slot back.
  bool opening = false;  // connecting or signing in
  // The answer this bot waits for and since when; empty while it waits for nothing in particular.
  std::string awaiting;
  Clock::time_point since;
  int side = 7;
  // The taken cells, indexed x * side + y with the side of the current match; each "PD" clears
  // them.
  std::array<bool, kMaxSide * kMaxSide> filled{};
  bool moveOut = false;  // a "MOU" of ours not yet answered
  Clock::time_point moveSentAt;
  std::unique_ptr<boost::asio::steady_timer> think;
  std::optional<Clock::time_point> betSentAt;  // until the match it led to starts
  Clock::time_point nextLeaderboard;          // an idle socket's next "LB" of the flood
};

// The sockets of one thread, on its own io_context. The phases are driven from RunGameLoad.
class Worker {
 public:
  // firstIdle and firstBot continue the numbering of the workers before this one, so no two
  // sockets of a run share an "sno". Nothing connects yet.
  Worker(const GameLoadPlan& plan, int firstIdle, int idle, int firstBot, int bots)
      : plan_(plan), random_(std::random_device{}()) {
    auto make = [&](bool isIdle, int index) {
      sio::ManagerOptions options;
      // A lost socket has to stay lost to show up as an error and drop out of idleHeld.
      options.reconnection = false;
      options.connectTimeout = std::chrono::milliseconds(20000);
      auto bot = std::make_unique<Bot>();
      bot->idle = isIdle;
      bot->sno = plan.tag + (isIdle ? "-idle-" : "-bot-") + std::to_string(index);
      bot->manager = std::make_unique<sio::Manager>(io_, plan.url, options);
      // The handlers keep a reference to the Bot. It stays valid when the vectors grow, because
      // they move only the owning pointers.
      Attach(*bot);
      (isIdle ? idle_ : bots_).push_back(std::move(bot));
    };
    for (int i = 0; i < idle; ++i) make(true, firstIdle + i);
    for (int i = 0; i < bots; ++i) make(false, firstBot + i);
  }

  // Connects and signs in the sockets, at most plan.openWindow at a time.
  void SignIn(bool idle) {
    auto& group = idle ? idle_ : bots_;
    std::size_t next = 0;
    // A minute plus 5 ms per socket: 2000 sockets get 70 s.
    const auto deadline = Clock::now() + std::chrono::seconds(60) + std::chrono::milliseconds(group.size() * 5);
    while (Clock::now() < deadline) {
      // Refills the window as slots come free: "SPR" and Fail both lower opening_ through Opened.
      for (; opening_ < plan_.openWindow && next < group.size(); ++next) {
        Bot& bot = *group[next];
        bot.opening = true;
        ++opening_;
        // Set by hand because this request does not go through Send. The clock starts before Open,
        // so the sign-in time includes connecting.
        bot.awaiting = "SPR";
        bot.since = Clock::now();
        bot.manager->Open();
        bot.manager->Emit("req", Envelope("SP", Json{{"ult", "Guest"}, {"sno", bot.sno}, {"det", "LinuxPlayer"},
                                                     {"device", "sos-load"}, {"un", bot.sno}, {"pp", "1"}}));
      }
      if (next == group.size() && opening_ == 0) break;
      // Waits at most 20 ms for a first handler, so the deadline and the window are looked at
      // again even when the server is silent; poll then runs whatever else is ready.
      io_.run_one_for(std::chrono::milliseconds(20));
      io_.poll();
    }
    // Settles every socket left over, including those never started. Each one is then signed in or
    // failed, so opening_ is back at 0 for the next group.
    for (auto& bot : group) {
      if (!bot->signedIn && !bot->failed) Fail(*bot, "not signed in within the deadline");
    }
  }

  // Lets the sockets answer pings until `until`.
  void Hold(Clock::time_point until) {
    while (Clock::now() < until) io_.run_one_until(until);
  }

  // Places each bot's first bet; after that the handlers keep the matches going while this loop
  // runs the io_context and looks for overdue answers about once a second.
  void Play(Clock::time_point measureFrom, Clock::time_point end) {
    measureFrom_ = measureFrom;
    end_ = end;
    for (auto& bot : bots_) {
      if (bot->signedIn) Bet(*bot);
    }
    auto nextCheck = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < end) {
      io_.run_one_until(std::min(end, nextCheck));
      if (Clock::now() >= nextCheck) {
        CheckDeadlines();
        nextCheck = Clock::now() + std::chrono::seconds(1);
      }
    }
  }

  // The order matters: open idle sockets and unstarted bets are counted while the connections
  // still stand, and closing_ is set before the first Close, so that our own disconnects are not
  // counted as failures.
  void CloseAll() {
    idleHeld = static_cast<std::uint64_t>(std::count_if(idle_.begin(), idle_.end(), [](const auto& b) {
      return b->signedIn && b->manager->State() == sio::ConnectionState::Open;
    }));
    const auto now = Clock::now();
    for (auto& bot : bots_) {
      if (!bot->betSentAt) continue;
      ++betsWaiting;
      longestWait = std::max(longestWait, Micros(now - *bot->betSentAt));
    }
    closing_ = true;
    // Cancelling wakes the handler with an error, so it does not arm the timer again. closing_
    // covers a handler that was already queued as expired, which cancel cannot reach.
    if (flood_) flood_->cancel();
    for (auto* group : {&idle_, &bots_}) {
      for (auto& bot : *group) {
        if (bot->think) bot->think->cancel();
        bot->manager->Close();
      }
    }
    // Lets the close handshakes finish, so the server sees clean closes rather than torn sockets.
    io_.run_for(std::chrono::seconds(3));
  }

  std::uint64_t signIns = 0;
  // One for each bot that gets an "RST" in the window; RunGameLoad halves the sum.
  std::uint64_t results = 0;
  std::uint64_t moves = 0;
  std::uint64_t refusals = 0;
  std::uint64_t errors = 0;
  std::uint64_t idleHeld = 0;
  std::string firstError;
  std::vector<std::uint32_t> samples;
  std::vector<std::uint32_t> signInSamples;
  std::vector<std::uint32_t> matchStartSamples;
  std::uint64_t leaderboardsSent = 0;
  std::uint64_t leaderboardsAnswered = 0;
  std::uint64_t betsWaiting = 0;  // bets whose match had not started at the end
  std::uint32_t longestWait = 0;  // the oldest of those, in microseconds

 private:
  void Attach(Bot& bot) {
    bot.manager->OnError = [this, &bot](const std::string& message) { Fail(bot, "socket error: " + message); };
    bot.manager->OnDisconnect = [this, &bot](const std::string& reason) {
      if (!closing_) Fail(bot, "disconnected: " + reason);
    };
    bot.manager->On("res", [this, &bot](const sio::Manager::Args& args) {
      // Counted as an error, but the bot is not retired; if it was waiting for an answer,
      // CheckDeadlines still applies.
      if (args.size() != 1 || !args[0].is_object() || !args[0].contains("en")) {
        return Error("a \"res\" that is not an envelope");
      }
      // Stands in for missing or non-object data, so OnAnswer can look up keys without checking
      // the type. All worker threads share it, which works because it is const and a static local
      // is initialised only once.
      static const Json kEmpty = Json::object();
      const auto data = args[0].find("data");
      OnAnswer(bot, TextOf(args[0]["en"]), data != args[0].end() && data->is_object() ? *data : kEmpty);
    });
  }

  // Steps the bot through its cycle: "BTC" -> "BTCR", "WR" -> "PD", then "TST" and "MOU" -> "MOUR"
  // turn by turn until "RST" starts the next bet. "SPR" comes first because both kinds of socket
  // get it; past that, idle sockets only count "LBR", and bots that are done ignore everything.
  void OnAnswer(Bot& bot, const std::string& event, const Json& data) {
    const auto now = Clock::now();
    if (event == "SPR") {
      if (!data.contains("UserId")) return Fail(bot, "\"SPR\" without a UserId");
      // Kept as text, so an id sent as 42 in one message and as "42" in another still compares
      // equal to "tos".
      bot.userId = TextOf(data["UserId"]);
      bot.signedIn = true;
      if (!bot.idle) signInSamples.push_back(Micros(now - bot.since));
      if (bot.idle && plan_.idleLeaderboardRate > 0) StartFlood(bot, now);
      Opened(bot);
      bot.awaiting.clear();
      ++signIns;
      return;
    }
    if (bot.idle) {
      if (event == "LBR" && now >= measureFrom_ && now <= end_) ++leaderboardsAnswered;
      return;
    }
    if (bot.done) return;
    if (event == "BTCR") {
      Send(bot, "WR", Json{{"coins", plan_.bet}, {"boardSize", "[7,7]"}}, "PD");
    } else if (event == "OUC") {
      ++refusals;
      bot.done = true;
      bot.awaiting.clear();
    } else if (event == "PD") {
      const auto size = data.find("boardsize");
      // Takes 7 as well as "7". Text that does not start with a number gives 0 and fails the range
      // check below.
      const int side = size == data.end() ? 7 : std::atoi(TextOf(*size).c_str());
      if (side < 3 || side > kMaxSide) return Fail(bot, "\"PD\" with a board side of " + std::to_string(side));
      bot.side = side;
      bot.filled.fill(false);
      bot.moveOut = false;
      bot.awaiting = "TST";
      bot.since = now;
    } else if (event == "TST") {
      bot.awaiting.clear();
      // Set only until the first "TST" after a bet, so later turns of the same match add no start
      // sample.
      if (bot.betSentAt) {
        if (now <= end_) matchStartSamples.push_back(Micros(now - *bot.betSentAt));
        bot.betSentAt.reset();
      }
      if (data.contains("tos") && TextOf(data["tos"]) == bot.userId) Turn(bot);
    } else if (event == "MOUR") {
      const auto cell = data.find("cellIndex");
      if (cell == data.end() || !cell->is_array() || cell->size() != 2) return Error("\"MOUR\" without a cell");
      const int x = std::atoi(TextOf((*cell)[0]).c_str());
      const int y = std::atoi(TextOf((*cell)[1]).c_str());
      if (x < 0 || y < 0 || x >= bot.side || y >= bot.side) return Error("\"MOUR\" off the board");
      // Every "MOUR" fills its cell, while moveOut decides whether it also counts as the answer to
      // our own "MOU". On a side of 7, [2,3] is index 17, which Move turns back into [2,3].
      bot.filled[static_cast<std::size_t>(x * bot.side + y)] = true;
      if (bot.moveOut) {
        bot.moveOut = false;
        bot.awaiting.clear();
        // Both ends must lie in the window: a move sent during the warm-up or answered after the
        // end is left out.
        if (bot.moveSentAt >= measureFrom_ && now <= end_) {
          ++moves;
          samples.push_back(static_cast<std::uint32_t>(
              std::chrono::duration_cast<std::chrono::microseconds>(now - bot.moveSentAt).count()));
        }
      }
    } else if (event == "TSTO") {
      if (data.contains("tos") && TextOf(data["tos"]) == bot.userId) Error("a bot's turn ran out");
    } else if (event == "RST") {
      if (now >= measureFrom_ && now <= end_) ++results;
      bot.moveOut = false;
      // A move still being thought about belongs to the match that just ended.
      if (bot.think) bot.think->cancel();
      // The empty name means no answer is expected, so no deadline applies to "HOME".
      Send(bot, "HOME", Json::array({nullptr}), "");
      if (now < end_) Bet(bot);
      else bot.done = true;
    }
  }

  // The time runs from here to the first "TST", so a match start sample includes the wait for a
  // partner.
  void Bet(Bot& bot) {
    bot.betSentAt = Clock::now();
    Send(bot, "BTC", Json{{"coins", std::to_string(plan_.bet)}}, "BTCR");
  }

  // 32 bits of microseconds reach about 71 minutes.
  static std::uint32_t Micros(Clock::duration d) {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
  }

  // The flood: every idle socket sends "LB" at the plan's rate from a random phase, all of this
  // thread's driven by one timer.
  void StartFlood(Bot& bot, Clock::time_point now) {
    // A rate of 4 gives a period of 250 ms; the random phase keeps sockets that signed in together
    // from sending together.
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / plan_.idleLeaderboardRate));
    bot.nextLeaderboard = now + std::chrono::duration_cast<Clock::duration>(period * std::uniform_real_distribution<double>(0, 1)(random_));
    // The first idle socket to sign in starts the worker's timer; later ones only need their own
    // due time.
    if (flood_) return;
    flood_ = std::make_unique<boost::asio::steady_timer>(io_);
    Tick(period);
  }

  void Tick(Clock::duration period) {
    flood_->expires_after(std::chrono::milliseconds(10));
    flood_->async_wait([this, period](const boost::system::error_code& ec) {
      if (ec || closing_) return;
      const auto now = Clock::now();
      for (auto& bot : idle_) {
        if (!bot->signedIn || bot->failed) continue;
        // At most 4 sends per socket and tick. With a 5 ms period and a 50 ms stall, about 10 are
        // due: 4 go out, the rest are dropped, and the next is due 5 ms from now.
        for (int sent = 0; bot->nextLeaderboard <= now && sent < 4; ++sent) {
          bot->nextLeaderboard += period;
          bot->manager->Emit("req", Envelope("LB", Json::array({""})));
          if (now >= measureFrom_ && now <= end_) ++leaderboardsSent;
        }
        if (bot->nextLeaderboard <= now) bot->nextLeaderboard = now + period;  // fell behind: skip, never burst
      }
      Tick(period);
    });
  }

  void Turn(Bot& bot) {
    if (plan_.think.count() == 0) return Move(bot);
    if (!bot.think) bot.think = std::make_unique<boost::asio::steady_timer>(io_);
    // Setting a new expiry cancels a wait still pending, so a bot never has two moves coming.
    bot.think->expires_after(plan_.think);
    bot.think->async_wait([this, &bot](const boost::system::error_code& ec) {
      if (!ec && !closing_) Move(bot);
    });
  }

  void Move(Bot& bot) {
    std::vector<int> empty;
    for (int i = 0; i < bot.side * bot.side; ++i) {
      if (!bot.filled[static_cast<std::size_t>(i)]) empty.push_back(i);
    }
    // Also guards the distribution below, whose upper bound size() - 1 would wrap around on an
    // empty list.
    if (empty.empty()) return Error("a turn with no empty cell");
    const int cell = empty[std::uniform_int_distribution<std::size_t>(0, empty.size() - 1)(random_)];
    const std::string index = "[" + std::to_string(cell / bot.side) + "," + std::to_string(cell % bot.side) + "]";
    bot.moveOut = true;
    bot.moveSentAt = Clock::now();
    Send(bot, "MOU", Json{{"cellIndex", index}, {"cellType", random_() % 2 ? "S" : "O"}}, "MOUR");
  }

  void Send(Bot& bot, std::string_view event, const Json& data, std::string awaiting) {
    bot.awaiting = std::move(awaiting);
    bot.since = Clock::now();
    if (!bot.manager->Emit("req", Envelope(event, data))) Fail(bot, "emit refused");
  }

  // A request left unanswered is an error; the bot is set aside so it is counted once. A wait
  // for a partner ("PD") is no error: pairing depends on who else is in the room.
  void CheckDeadlines() {
    const auto now = Clock::now();
    for (auto* group : {&idle_, &bots_}) {
      for (auto& bot : *group) {
        // "PD" is exempt, and an empty name means nothing is owed, such as during the opponent's
        // turn.
        if (bot->awaiting.empty() || bot->awaiting == "PD" || bot->done) continue;
        if (now - bot->since > plan_.replyTimeout) Fail(*bot, "no \"" + bot->awaiting + "\" in time");
      }
    }
  }

  // One broken socket can report an error and then a disconnect; only the first counts. Opened
  // must run here too, or a failed connect would hold its window slot until the sign-in deadline.
  void Fail(Bot& bot, const std::string& message) {
    if (bot.failed) return;
    bot.failed = true;
    bot.done = true;
    Opened(bot);
    bot.awaiting.clear();
    Error(bot.sno + ": " + message);
  }

  void Opened(Bot& bot) {
    if (!bot.opening) return;
    bot.opening = false;
    --opening_;
  }

  void Error(const std::string& message) {
    // Keeps the first message only; later errors just raise the count.
    if (errors++ == 0) firstError = message;
  }

  const GameLoadPlan& plan_;
  // Declared before the bots and flood_, so it is destroyed after the managers and timers built on
  // it.
  boost::asio::io_context io_;
  std::mt19937 random_;
  std::vector<std::unique_ptr<Bot>> idle_;
  std::vector<std::unique_ptr<Bot>> bots_;
  // Until Play sets them, both stand at the clock's epoch, so "LB" traffic during the hold falls
  // outside the window and is not counted.
  Clock::time_point measureFrom_;
  Clock::time_point end_;
  bool closing_ = false;
  int opening_ = 0;
  std::unique_ptr<boost::asio::steady_timer> flood_;
};

// Runs `step` on every worker, one thread each, and waits for all of them.
template <typename Step>
void OnEvery(std::vector<std::unique_ptr<Worker>>& workers, Step step) {
  // The threads use `step` and the workers by reference, which holds because all are joined before
  // returning. One `step` runs on several threads at once, so it may change only the worker it is
  // given.
  std::vector<std::thread> running;
  for (auto& worker : workers) running.emplace_back([&worker, &step] { step(*worker); });
  for (auto& thread : running) thread.join();
}

}  // namespace

ServerSample SampleServer(int pid) {
  ServerSample sample;
  if (pid <= 0) return sample;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The process name stands in parentheses and may itself contain spaces or ')', so fields are
  // counted from the last ')'.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return sample;
  std::istringstream fields(text.substr(close + 2));
  std::vector<std::string> parts;
  // parts[0] is field 3, which puts utime at parts[11] and stime at parts[12].
  for (std::string part; fields >> part;) parts.push_back(part);
  // After the name: state is field 3, utime 14, stime 15.
  if (parts.size() < 13) return sample;
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  sample.cpuSeconds = (std::stod(parts[11]) + std::stod(parts[12])) / ticks;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) sample.rssKb = std::atoll(line.c_str() + 6);
  }
  // Rests on the stat file alone; without a VmRSS line rssKb stays 0.
  sample.valid = true;
  return sample;
}

GameLoadResult RunGameLoad(const GameLoadPlan& plan) {
  const int threads = std::max(1, plan.threads);
  std::vector<std::unique_ptr<Worker>> workers;
  int idleFrom = 0;
  int botFrom = 0;
  for (int t = 0; t < threads; ++t) {
    // The first workers take the remainder: 10 idle sockets on 4 threads become 3, 3, 2 and 2,
    // numbered from 0, 3, 6 and 8.
    const int idle = plan.idle / threads + (t < plan.idle % threads ? 1 : 0);
    const int bots = plan.bots / threads + (t < plan.bots % threads ? 1 : 0);
    workers.push_back(std::make_unique<Worker>(plan, idleFrom, idle, botFrom, bots));
    idleFrom += idle;
    botFrom += bots;
  }

  GameLoadResult result;
  result.rssBaseKb = SampleServer(plan.serverPid).rssKb;
  const auto signInStart = Clock::now();
  if (plan.idle > 0) OnEvery(workers, [](Worker& w) { w.SignIn(true); });
  const auto idleSigned = Clock::now();
  // Let the server settle its buffers before its memory is read.
  if (plan.idle > 0) OnEvery(workers, [&](Worker& w) { w.Hold(idleSigned + plan.idleHold); });
  result.rssIdleKb = SampleServer(plan.serverPid).rssKb;
  const auto botStart = Clock::now();
  OnEvery(workers, [](Worker& w) { w.SignIn(false); });
  // Adds the two sign-in phases and leaves out the hold between them.
  result.signInSeconds = std::chrono::duration<double>((idleSigned - signInStart) + (Clock::now() - botStart)).count();

  const auto start = Clock::now();
  const auto measureFrom = start + plan.warmup;
  const auto end = measureFrom + plan.duration;
  ServerSample before;
  // Play blocks this thread, so another one takes the reading when the warm-up ends. `before` may
  // be read only after the join.
  std::thread sampler([&] {
    std::this_thread::sleep_until(measureFrom);
    before = SampleServer(plan.serverPid);
  });
  OnEvery(workers, [&](Worker& w) { w.Play(measureFrom, end); });
  sampler.join();
  // Taken before CloseAll, so the cost of closing the sockets stays out of the CPU figure.
  const ServerSample after = SampleServer(plan.serverPid);
  OnEvery(workers, [](Worker& w) { w.CloseAll(); });

  std::vector<std::uint32_t> all;
  std::vector<std::uint32_t> signIns;
  std::vector<std::uint32_t> starts;
  for (auto& worker : workers) {
    all.insert(all.end(), worker->samples.begin(), worker->samples.end());
    signIns.insert(signIns.end(), worker->signInSamples.begin(), worker->signInSamples.end());
    starts.insert(starts.end(), worker->matchStartSamples.begin(), worker->matchStartSamples.end());
    result.leaderboardsSent += worker->leaderboardsSent;
    result.leaderboardsAnswered += worker->leaderboardsAnswered;
    result.betsWaiting += worker->betsWaiting;
    result.betsWaitingMaxMs = std::max(result.betsWaitingMaxMs, worker->longestWait / 1000.0);
    result.signIns += worker->signIns;
    result.matches += worker->results;
    result.moves += worker->moves;
    result.refusals += worker->refusals;
    result.errors += worker->errors;
    result.idleHeld += worker->idleHeld;
    // The first in worker order, not necessarily the earliest in time.
    if (result.firstError.empty()) result.firstError = worker->firstError;
  }
  // Both bots of a match report its result.
  result.matches /= 2;
  result.seconds = std::chrono::duration<double>(plan.duration).count();
  // Percentile sorts in place, which is what makes back() the maximum here and for the sign-ins
  // and match starts below.
  result.p50Micros = Percentile(all, 50);
  result.p99Micros = Percentile(all, 99);
  result.p999Micros = Percentile(all, 99.9);
  result.maxMicros = all.empty() ? 0 : all.back();
  result.signInP50Ms = Percentile(signIns, 50) / 1000.0;
  result.signInMaxMs = signIns.empty() ? 0 : signIns.back() / 1000.0;
  result.matchStarts = starts.size();
  result.matchStartP50Ms = Percentile(starts, 50) / 1000.0;
  result.matchStartP99Ms = Percentile(starts, 99) / 1000.0;
  result.matchStartMaxMs = starts.empty() ? 0 : starts.back() / 1000.0;
  if (before.valid && after.valid) {
    // Percent of one core: 15 CPU seconds over a 10 s window give 150.
    result.serverCpuPercent = (after.cpuSeconds - before.cpuSeconds) / result.seconds * 100.0;
    result.rssEndKb = after.rssKb;
  }
  return result;
}

}  // namespace sos::bench
