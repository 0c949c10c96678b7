#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace sos::bench {

// What one game-server load run asks for. `bots` guests sign in, enter the room of `bet`, get
// paired with each other and play random legal moves the moment a "TST" names them (after
// `think` when set), for `duration` after `warmup`. `idle` more guests sign in first and then
// only answer the server's pings while the bots play. Every guest has its own "sno", made from
// `tag`, so runs against one data folder can pick fresh accounts or the same ones again.
struct GameLoadPlan {
  std::string url;
  int bots = 200;
  int idle = 0;
  int threads = 2;  // io_contexts the sockets are spread over, one thread each
  int bet = 100;
  std::string tag = "load";
  int serverPid = 0;  // read the server's CPU time and memory from /proc when set
  std::chrono::milliseconds think{0};
  std::chrono::milliseconds warmup{2000};
  std::chrono::milliseconds duration{10000};
  std::chrono::milliseconds replyTimeout{10000};  // a request not answered by then is an error
  int openWindow = 256;                           // sockets of one thread connecting at once
  // Each idle socket sends "LB" this many times a second once it is signed in (a store flood by
  // sockets that each stay under the per-socket rate limit); 0: they only answer pings.
  double idleLeaderboardRate = 0;
  // Between the idle sockets' sign-in and the bots': the server settles (its memory is read then),
  // or a flood builds up.
  std::chrono::milliseconds idleHold{500};
};

struct ServerSample {
  double cpuSeconds = 0;  // user + system
  std::int64_t rssKb = 0;
  bool valid = false;
};

struct GameLoadResult {
  // Sign-in of every socket (idle and bots), before the clock starts.
  std::uint64_t signIns = 0;
  double signInSeconds = 0;
  std::uint64_t idleHeld = 0;  // idle sockets still open at the end
  std::int64_t rssBaseKb = 0;  // the server before any socket of this run
  std::int64_t rssIdleKb = 0;  // with the idle sockets signed in
  // The measured window.
  double seconds = 0;
  std::uint64_t matches = 0;  // results received, two per match between bots
  std::uint64_t moves = 0;    // "MOUR" answers to the bots' own "MOU"
  double p50Micros = 0, p99Micros = 0, p999Micros = 0, maxMicros = 0;
  double serverCpuPercent = 0;  // of one core, over the window
  std::int64_t rssEndKb = 0;
  std::uint64_t refusals = 0;  // "OUC" answers
  std::uint64_t errors = 0;    // failed connects, lost sockets, unanswered or wrong answers
  std::string firstError;
  // The bots' own waits: "SP" -> "SPR", and a match's start, "BTC" -> its first "TST" (in ms),
  // of the matches that started by the end; the bets still waiting for theirs then, and the oldest.
  double signInP50Ms = 0, signInMaxMs = 0;
  double matchStartP50Ms = 0, matchStartP99Ms = 0, matchStartMaxMs = 0;
  std::uint64_t matchStarts = 0;
  std::uint64_t betsWaiting = 0;
  double betsWaitingMaxMs = 0;
  // The idle sockets' "LB" over the measured window, and the "LBR" that came back.
  std::uint64_t leaderboardsSent = 0;
  std::uint64_t leaderboardsAnswered = 0;
};

GameLoadResult RunGameLoad(const GameLoadPlan& plan);

// /proc/PID/stat and /proc/PID/status; invalid when the process cannot be read.
ServerSample SampleServer(int pid);

}  // namespace sos::bench
