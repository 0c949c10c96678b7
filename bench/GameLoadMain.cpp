// sos-load: drives a running sos-server with N bot guests that sign in, enter a room, get paired
// with each other and play random legal moves as soon as their turn starts, optionally on top of
// idle signed-in sockets, and prints one line of figures: sign-ins/s, matches/s, moves/s, the
// "MOU" -> "MOUR" latency, the server's CPU and memory (with --server-pid), refusals and errors.

#include <charconv>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "GameLoad.hpp"

namespace {

// Accepts only a whole, non-negative decimal number: "10s" fails because parsing stops at the 's',
// and a value too large for long fails through ec. Zero passes, so flags that need at least 1
// check that themselves.
bool Number(const char* text, long& out) {
  const char* end = text + std::strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, out);
  return ec == std::errc() && ptr == end && out >= 0;
}

constexpr const char* kUsage =
    "usage: sos-load --url http://127.0.0.1:PORT [--bots N] [--idle N] [--threads N] [--seconds S]\n"
    "                [--warmup-ms MS] [--think-ms MS] [--bet N] [--tag TEXT] [--server-pid PID]\n"
    "                [--idle-lb-rate N]   (each idle socket sends \"LB\" N times a second)\n"
    "                [--idle-hold-ms MS]  (between the idle sockets' sign-in and the bots', 500)\n";

}  // namespace

// Turns the flags into a plan, runs it and prints one line of key=value figures. The exit status
// is 0 for a run without errors, 1 when any error was counted and 2 for bad usage, so a script can
// tell them apart without parsing the line.
int main(int argc, char** argv) {
  sos::bench::GameLoadPlan plan;
  // A quarter of the hardware threads, kept between 1 and 4: 8 give 2, 32 give 4, and 2 give 0,
  // raised to 1. The lower bound also covers hardware_concurrency() returning 0 when the count is
  // unknown.
  plan.threads = static_cast<int>(std::max(1u, std::min(4u, std::thread::hardware_concurrency() / 4)));
  // Flags come in pairs with a value, so with the program name argc must be odd; a flag without
  // its value leads to the usage text.
  bool good = argc % 2 == 1;
  for (int i = 1; good && i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const char* text = argv[i + 1];
    long value = 0;
    // Tried on every value, even for flags that take text. A numeric flag with a bad value matches
    // no branch below and ends in the last else, just like an unknown flag.
    const bool number = Number(text, value);
    if (flag == "--url") plan.url = text;
    else if (flag == "--tag" && *text) plan.tag = text;
    else if (flag == "--bots" && number) plan.bots = static_cast<int>(value);
    else if (flag == "--idle" && number) plan.idle = static_cast<int>(value);
    else if (flag == "--threads" && number && value > 0) plan.threads = static_cast<int>(value);
    else if (flag == "--seconds" && number && value > 0) plan.duration = std::chrono::seconds(value);
    else if (flag == "--warmup-ms" && number) plan.warmup = std::chrono::milliseconds(value);
    else if (flag == "--think-ms" && number) plan.think = std::chrono::milliseconds(value);
    else if (flag == "--bet" && number && value > 0) plan.bet = static_cast<int>(value);
    else if (flag == "--server-pid" && number) plan.serverPid = static_cast<int>(value);
    else if (flag == "--idle-lb-rate" && number) plan.idleLeaderboardRate = static_cast<double>(value);
    else if (flag == "--idle-hold-ms" && number) plan.idleHold = std::chrono::milliseconds(value);
    else good = false;
  }
  if (!good || plan.url.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  const auto r = sos::bench::RunGameLoad(plan);
  // bytes_per_idle is the server's memory growth over the idle sign-in, shared among the sockets
  // still held at the end: 20480 KiB over 1000 sockets print 20971. With none held it prints 0
  // instead of dividing by zero. Dividing by r.seconds needs no such check, since --seconds
  // rejects 0.
  std::cout << "bots=" << plan.bots << " idle=" << plan.idle << " threads=" << plan.threads
            << " think_ms=" << plan.think.count() << " sign_ins=" << r.signIns
            << " sign_ins_per_s=" << static_cast<long>(r.signInSeconds > 0 ? r.signIns / r.signInSeconds : 0)
            << " idle_held=" << r.idleHeld << " rss_base_kb=" << r.rssBaseKb << " rss_idle_kb=" << r.rssIdleKb
            << " bytes_per_idle="
            << (r.idleHeld > 0 ? (r.rssIdleKb - r.rssBaseKb) * 1024 / static_cast<long>(r.idleHeld) : 0)
            << " matches=" << r.matches << " matches_per_s=" << r.matches / r.seconds << " moves=" << r.moves
            << " moves_per_s=" << static_cast<long>(r.moves / r.seconds) << " p50_us=" << r.p50Micros
            << " p99_us=" << r.p99Micros << " p999_us=" << r.p999Micros << " max_us=" << r.maxMicros
            << " server_cpu_pct=" << static_cast<long>(r.serverCpuPercent) << " rss_end_kb=" << r.rssEndKb
            << " refusals=" << r.refusals << " errors=" << r.errors << " sign_in_p50_ms=" << r.signInP50Ms
            << " sign_in_max_ms=" << r.signInMaxMs << " match_starts=" << r.matchStarts
            << " match_start_p50_ms=" << r.matchStartP50Ms << " match_start_p99_ms=" << r.matchStartP99Ms
            << " match_start_max_ms=" << r.matchStartMaxMs << " bets_waiting=" << r.betsWaiting
            << " bets_waiting_max_ms=" << r.betsWaitingMaxMs << " lb_sent=" << r.leaderboardsSent
            << " lb_answered=" << r.leaderboardsAnswered;
  // Added only when there were errors, so the key is missing from the line of a run without any.
  if (r.errors) std::cout << " first_error=\"" << r.firstError << "\"";
  std::cout << std::endl;
  return r.errors ? 1 : 0;
}
