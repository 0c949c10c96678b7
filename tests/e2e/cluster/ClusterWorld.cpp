/*
 * Starts a cluster of real processes for a test and watches it from outside, through client
 * sockets, the admin command and the log files. SetUp brings the parts up in the order they depend
 * on each other; the other ClusterWorld methods need it to have succeeded. A RawPlayer keeps its
 * io_context to itself: its wait methods run it, and the callbacks then fill received_ and
 * closed_, which the queries read. So a player sees nothing new between waits. Log queries read
 * the files again on each call, and WaitForLogs repeats such a query as the files change.
 */
#include "ClusterWorld.hpp"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/IoWait.hpp"
#include "support/PostgresInstance.hpp"

namespace e2e {

using namespace std::chrono_literals;

RawPlayer::RawPlayer(const std::string& url, const std::string& sno) {
  sio::ManagerOptions options;
  // A dropped connection stays down, so closed_, which nothing here resets, keeps its meaning once
  // it is set.
  options.reconnection = false;
  manager_ = std::make_unique<sio::Manager>(io_, url, options);
  manager_->On("res", [this](const sio::Manager::Args& args) {
    // A message of another shape is dropped silently, and one without "data" is kept with a null
    // value, so Last then returns a pointer to null JSON rather than a null pointer.
    if (args.size() == 1 && args[0].is_object() && args[0].contains("en") && args[0]["en"].is_string()) {
      received_.emplace_back(args[0]["en"].get<std::string>(), args[0].value("data", nlohmann::ordered_json()));
    }
  });
  manager_->OnDisconnect = [this](const std::string&) { closed_ = true; };
  manager_->Open();
  manager_->Emit("req", nlohmann::ordered_json{{"en", "SP"},
                                               {"data", {{"ult", "Guest"}, {"sno", sno}, {"det", "LinuxPlayer"},
                                                         {"device", "test"}, {"un", sno}, {"pp", "1"}}}}
                            .dump());
  // A timeout is not reported here: the constructor returns normally after about ten seconds, so a
  // test has to check SignedIn() before it relies on the player.
  WaitFor("SPR", 10s);
}

RawPlayer::~RawPlayer() {
  // Closing needs io_ to run, hence the wait of up to five seconds. It happens here because the
  // callbacks write to received_ and closed_, and these are destroyed before manager_ (members go
  // in reverse order of declaration).
  manager_->Close();
  sos::test::RunUntil(io_, [this] { return manager_->State() == sio::ConnectionState::Closed; }, 5s);
}

// A string id comes back as it is and another JSON value as its text, so the number 42 gives "42".
// Without an "SPR", or without the field in it, the result is empty.
std::string RawPlayer::UserId() const {
  const nlohmann::ordered_json* record = Last("SPR");
  if (!record || !record->contains("UserId")) return {};
  const auto& id = (*record)["UserId"];
  return id.is_string() ? id.get<std::string>() : id.dump();
}

// Searches from the newest message back. The pointer goes into received_, so it may dangle as soon
// as a later wait appends a message: copy what must outlive the next wait.
const nlohmann::ordered_json* RawPlayer::Last(const std::string& event) const {
  for (auto it = received_.rbegin(); it != received_.rend(); ++it) {
    if (it->first == event) return &it->second;
  }
  return nullptr;
}

// An event that came earlier satisfies this too. To wait for a new one, take Count first and pass
// one more to WaitForCount, as ConfigUntil does.
bool RawPlayer::WaitFor(const std::string& event, std::chrono::milliseconds timeout) {
  return sos::test::RunUntil(io_, [&] { return Last(event) != nullptr; }, timeout);
}

bool RawPlayer::WaitForCount(const std::string& event, std::size_t count, std::chrono::milliseconds timeout) {
  return sos::test::RunUntil(io_, [&] { return Count(event) >= count; }, timeout);
}

bool RawPlayer::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return sos::test::RunUntil(io_, done, timeout);
}

std::size_t RawPlayer::Count(const std::string& event) const {
  return static_cast<std::size_t>(
      std::count_if(received_.begin(), received_.end(), [&](const auto& message) { return message.first == event; }));
}

void RawPlayer::Send(const std::string& event, const nlohmann::ordered_json& data) {
  manager_->Emit("req", nlohmann::ordered_json{{"en", event}, {"data", data}}.dump());
}

bool RawPlayer::WaitClosed(std::chrono::milliseconds timeout) {
  return sos::test::RunUntil(io_, [&] { return closed_; }, timeout);
}

// The deadline is looked at between asks, so a call can run over it by up to the five seconds one
// answer may take. An ask without an answer ends the loop with false even when time is left, and a
// zero timeout asks nothing.
bool RawPlayer::ConfigUntil(const std::function<bool(const nlohmann::ordered_json&)>& done,
                            std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Counted before sending, so that an older "CONFIG" is not taken for the answer to this ask.
    const std::size_t before = Count("CONFIG");
    Send("VC", {{"cv", "1.0"}, {"ne", ""}});
    if (!WaitForCount("CONFIG", before + 1, 5s)) return false;
    if (done(*Last("CONFIG"))) return true;
  }
  return false;
}

void ClusterWorld::SetUp() {
  // Redis comes first because the nodes get its address on their command line, and haproxy last
  // because it needs the ports of the running nodes. A failed ASSERT returns from SetUp at once
  // and leaves the later members empty.
  redis_ = std::make_unique<sos::test::RedisInstance>(root_.Path() / "redis");
  ASSERT_TRUE(redis_->WaitReady(10s)) << redis_->Error();
  // No lead-in and no robots: bots pair with bots at once; coins for any number of matches. Every
  // bot is a new guest from 127.0.0.1 (through haproxy): no limit per address.
  const std::filesystem::path config = root_.Path() / "cluster.json";
  nlohmann::json settings = nlohmann::json::parse(R"({"leadInSeconds": 0, "robotWaitSeconds": 3600, "startCoins": 1000000000,
                              "turnSeconds": 10, "rateBurst": 400, "ratePerSecond": 200,
                              "newAccountsPerAddress": 1000000, "maxSocketsPerAddress": 1000000})");
  // The patch follows JSON merge rules: {"robotWaitSeconds": 5} replaces the 3600 above, a new key
  // is added, and a null value removes the key.
  settings.merge_patch(configPatch_);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the first node reads it.
  std::ofstream(config) << settings.dump();
  // One PostgreSQL database for the whole cluster; each node has a data folder of its own.
  sos::test::PostgresInstance& postgres = sos::test::SharedPostgres();
  store_ = postgres.Url(postgres.CreateDatabase());
  std::vector<std::uint16_t> ports;
  for (int i = 0; i < kNodes; ++i) {
    server::contract::ServerProcess::Options options;
    options.data = root_.Path() / NodeId(i);
    options.config = config;
    options.logFile = root_.Path() / (NodeId(i) + ".log");
    options.extraArgs = {"--store", store_, "--redis", redis_->Url(), "--node-id", NodeId(i)};
    nodes_.push_back(std::make_unique<server::contract::ServerProcess>(options));
    // The first node makes the store and its robots; the others start on it.
    ASSERT_TRUE(nodes_.back()->WaitReady(20s)) << nodes_.back()->Error();
    ports.push_back(nodes_.back()->Port());
  }
  haproxy_ = std::make_unique<sos::test::HaproxyInstance>(root_.Path() / "haproxy", ports);
  ASSERT_TRUE(haproxy_->WaitReady(10s)) << haproxy_->Error();
}

sos::bench::GameLoadResult ClusterWorld::Load(int bots, std::chrono::milliseconds duration, const std::string& tag) {
  sos::bench::GameLoadPlan plan;
  plan.url = Url();
  plan.bots = bots;
  plan.threads = 2;
  plan.tag = tag;
  plan.warmup = 0ms;
  plan.duration = duration;
  return sos::bench::RunGameLoad(plan);
}

// Reads the whole file anew, so each call sees what was logged since the last one. A missing or
// empty file gives an empty string.
std::string ClusterWorld::NodeLog(int index) const {
  std::ifstream in(root_.Path() / (NodeId(index) + ".log"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ClusterWorld::NodeTroubles() const {
  std::string troubles;
  for (int node = 0; node < kNodes; ++node) {
    std::istringstream log(NodeLog(node));
    std::string line;
    while (std::getline(log, line)) {
      // The letter and the spaces are part of the match, so a message that merely mentions an
      // error further on in its text is not picked up.
      if (line.find("Z warning ") != std::string::npos || line.find("Z error ") != std::string::npos)
        troubles += "\n" + NodeId(node) + ": " + line;
    }
  }
  return troubles;
}

std::pair<int, std::string> ClusterWorld::Admin(int node, const std::vector<std::string>& args) {
  std::vector<std::string> argv{server::contract::ServerProgram(), "admin", "--data", (root_.Path() / NodeId(node)).string(),
                                "--admin-port", std::to_string(Node(node).AdminPort())};
  argv.insert(argv.end(), args.begin(), args.end());
  return server::contract::RunToEnd(argv, 10s);
}

// Returns the first line that starts with the name and a space; the space keeps "games" from
// matching "games_total 7". Since a missing counter reads as 0, a test for 0 does not show that
// the counter exists.
std::uint64_t ClusterWorld::Counter(int node, const std::string& name) {
  const auto [code, text] = Admin(node, {"metrics"});
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.starts_with(name + " ")) return std::stoull(line.substr(name.size() + 1));
  }
  return 0;
}

void ClusterWorld::ExpectLedgerSettled() {
  // A settlement that lost a race in the store is tried again a moment later: the last matches
  // may still be on their way for a second or two.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  std::string text;
  nlohmann::json check;
  do {
    text = Admin(0, {"check"}).second;
    // Parsing without exceptions turns output that is not JSON into a value that fails
    // is_object(), so such a round is simply tried again. The default of -1 makes a missing
    // "heldInMatches" count as not settled.
    check = nlohmann::json::parse(text, nullptr, false);
    if (check.is_object() && check.value("ok", false) && check.value("heldInMatches", -1) == 0) return;
  } while (std::chrono::steady_clock::now() < deadline);
  // Marks the test as failed but does not leave it; the text is that of the last check.
  ADD_FAILURE() << "the ledger is not settled: " << text;
}

std::vector<std::string> ClusterWorld::LogLines(int node, const std::string& text) const {
  std::vector<std::string> found;
  std::istringstream lines(NodeLog(node));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find(text) != std::string::npos) found.push_back(line);
  }
  return found;
}

// LogLines narrows the log by plain text first, then the regex takes the parts: "match m1 started:
// bet 100, u1 vs u2" gives {"m1", {"u1", "u2"}}. A line that fails the regex is skipped.
std::vector<LoggedMatch> ClusterWorld::Started(int node) const {
  static const std::regex started(R"(match (\S+) started: bet \d+, (\S+) vs (\S+))");
  std::vector<LoggedMatch> matches;
  for (const std::string& line : LogLines(node, " started: bet ")) {
    std::smatch m;
    if (std::regex_search(line, m, started)) matches.push_back({m[1], {m[2], m[3]}});
  }
  return matches;
}

std::vector<std::string> ClusterWorld::Ended(int node) const {
  static const std::regex ended(R"(match (\S+) ended )");
  std::vector<std::string> ids;
  for (const std::string& line : LogLines(node, " ended (")) {
    std::smatch m;
    if (std::regex_search(line, m, ended)) ids.push_back(m[1]);
  }
  return ids;
}

// The last check comes after the last wait, so a condition met just past the deadline still
// counts. A wait is not shortened to the time left and can overrun it by half a second.
bool ClusterWorld::WaitForLogs(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  // Read again whenever a log grows (or, at the latest, every half second).
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // Set before the first done(): a write that lands between that check and poll stays queued and
  // wakes poll at once. The logs lie directly in this folder, and inotify does not look into
  // subfolders, so writes inside the nodes' data folders cause no wakeups.
  if (watch >= 0) inotify_add_watch(watch, root_.Path().c_str(), IN_MODIFY);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool held = done();
  while (!held && std::chrono::steady_clock::now() < deadline) {
    pollfd p{watch, POLLIN, 0};
    if (watch >= 0 && ::poll(&p, 1, 500) == 1) {
      char events[4096];
      // Empties the queue until the non-blocking read has nothing more. Events left behind would
      // make the next poll return at once; their content does not matter, because done() reads the
      // logs itself.
      while (::read(watch, events, sizeof events) > 0) {
      }
    }
    held = done();
  }
  if (watch >= 0) ::close(watch);
  return held;
}

}  // namespace e2e
