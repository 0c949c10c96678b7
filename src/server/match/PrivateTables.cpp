#include "server/match/PrivateTables.hpp"

#include <cctype>
#include <utility>

#include <nlohmann/json.hpp>

#include "server/match/MatchPayloads.hpp"

namespace server {

struct PrivateTables::Table {
  Table(MatchPlayer p, std::int64_t b, Timers& timers) : creator(std::move(p)), bet(b), expiry(timers) {}
  MatchPlayer creator;
  std::int64_t bet;
  TimerSlot expiry;
};

PrivateTables::PrivateTables(MatchPorts& ports, Timers& timers, std::uint64_t seed, Start start)
    : ports_(ports), timers_(timers), random_(seed), start_(std::move(start)) {}

PrivateTables::~PrivateTables() = default;

void PrivateTables::Open(const MatchPlayer& creator, std::int64_t bet) {
  if (creator.coins < bet) {
    ports_.SendToUser(creator.id, "OUC", payload::Empty());
    return;
  }
  Cancel(creator.id);
  Prune();
  const std::string code = NewCode();
  auto table = std::make_unique<Table>(creator, bet, timers_);
  table->expiry.Arm(kCodeLife, [this, code] { End(code, "expired", true); });
  tables_.emplace(code, std::move(table));
  codeOf_[creator.id] = code;
  ports_.Log(MatchPorts::LogLevel::Info,
             "private table " + code + " opened by " + creator.id + " for " + std::to_string(bet));
  ports_.SendToUser(creator.id, "FTR",
              payload::TableOpened(code, bet, std::chrono::duration_cast<std::chrono::seconds>(kCodeLife).count()));
}

bool PrivateTables::Join(const MatchPlayer& joiner, const nlohmann::ordered_json& data) {
  const auto found = data.find("code");
  std::string code = found != data.end() && found->is_string() ? found->get<std::string>() : "";
  if (code.size() > 2 * kCodeLength) code.resize(2 * kCodeLength);  // only echoed back, never logged whole
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (OverTries(joiner.socketId)) {
    Refuse(joiner, code, "limit", false);
    return false;
  }
  const auto table = tables_.find(code);
  if (table == tables_.end()) {
    Prune();
    const auto ended = ended_.find(code);
    Refuse(joiner, code, ended == ended_.end() ? "unknown" : ended->second.why, true);
    return false;
  }
  if (table->second->creator.id == joiner.id) {
    Refuse(joiner, code, "own", false);
    return false;
  }
  const std::int64_t bet = table->second->bet;
  if (joiner.coins < bet) {
    // The code stays open: the friend may top up, or another friend may take it.
    ports_.SendToUser(joiner.id, "OUC", payload::Empty());
    return false;
  }
  MatchPlayer creator = std::move(table->second->creator);
  tables_.erase(table);
  codeOf_.erase(creator.id);
  ended_[code] = Ended{"taken", timers_.Now()};
  ports_.Log(MatchPorts::LogLevel::Info, "private table " + code + " taken by " + joiner.id);
  ports_.SendToUser(joiner.id, "FJR", payload::TableJoined(code, bet));
  start_({std::move(creator), joiner}, bet, code);
  return true;
}

bool PrivateTables::Cancel(const UserId& creator) {
  const auto code = codeOf_.find(creator);
  if (code == codeOf_.end()) return false;
  End(code->second, "cancelled", true);
  return true;
}

void PrivateTables::Gone(const UserId& creator) {
  const auto code = codeOf_.find(creator);
  if (code != codeOf_.end()) End(code->second, "cancelled", false);
}

void PrivateTables::CloseAll() {
  while (!tables_.empty()) End(tables_.begin()->first, "maintenance", true);
}

bool PrivateTables::Holds(const UserId& creator) const { return codeOf_.count(creator) > 0; }

std::string PrivateTables::NewCode() {
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  for (;;) {
    std::string code;
    for (std::size_t i = 0; i < kCodeLength; ++i) code += kAlphabet[pick(random_)];
    // Never one that is open, nor one recently given out: its late tries must not find a stranger.
    if (tables_.count(code) == 0 && ended_.count(code) == 0) return code;
  }
}

void PrivateTables::End(std::string code, const std::string& why, bool tell) {
  const auto table = tables_.find(code);
  if (table == tables_.end()) return;
  const UserId creator = table->second->creator.id;
  codeOf_.erase(creator);
  ended_[code] = Ended{why, timers_.Now()};
  // May destroy the timer slot whose call is running; nothing of it is used after.
  tables_.erase(table);
  ports_.Log(MatchPorts::LogLevel::Info, "private table " + code + " of " + creator + " ended: " + why);
  if (tell) ports_.SendToUser(creator, "FX", payload::TableEnded(code, why));
}

void PrivateTables::Refuse(const MatchPlayer& joiner, const std::string& code, const std::string& why, bool wrong) {
  if (wrong) tries_[joiner.socketId].push_back(timers_.Now());
  ports_.Log(wrong ? MatchPorts::LogLevel::Info : MatchPorts::LogLevel::Debug,
             "private table code tried by " + joiner.id + " on socket " + joiner.socketId + " refused: " + why);
  ports_.SendToUser(joiner.id, "FX", payload::TableEnded(code, why));
}

bool PrivateTables::OverTries(const std::string& socketId) {
  const auto found = tries_.find(socketId);
  if (found == tries_.end()) return false;
  auto& times = found->second;
  while (!times.empty() && timers_.Now() - times.front() >= kCodeLife) times.pop_front();
  if (times.empty()) {
    tries_.erase(found);
    return false;
  }
  return static_cast<int>(times.size()) >= kMaxFailedTries;
}

void PrivateTables::Prune() {
  // An ended code is remembered for as long as it could have lived, then it is unknown again.
  for (auto it = ended_.begin(); it != ended_.end();) {
    it = timers_.Now() - it->second.at >= kCodeLife ? ended_.erase(it) : std::next(it);
  }
  for (auto it = tries_.begin(); it != tries_.end();) {
    auto& times = it->second;
    while (!times.empty() && timers_.Now() - times.front() >= kCodeLife) times.pop_front();
    it = times.empty() ? tries_.erase(it) : std::next(it);
  }
}

}  // namespace server
