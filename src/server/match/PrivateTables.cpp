/*
 * Runs the tables two friends meet at by code: Open stores a fresh code in the book, Join takes
 * one, and the pair found goes to start_. The book answers through callbacks, at once or later, so
 * Store and Stored, Join and Answered, and End and its lambda are halves of one step, between
 * which the state may have changed. tables_ maps code to table and codeOf_ creator to code, and
 * the two must change together. joining_ and endedEarly_ remember what happened while an answer
 * was pending.
 */
#include "server/match/PrivateTables.hpp"

#include <cctype>
#include <utility>

#include <nlohmann/json.hpp>

#include "server/match/MatchPayloads.hpp"

namespace server {
namespace {

// Fresh codes tried when the book finds each one in use (a few live among 30^6: never more than
// one or two in practice).
constexpr int kStoreAttempts = 8;

}  // namespace

struct PrivateTables::Table {
  Table(MatchPlayer p, std::int64_t b, Timers& timers) : creator(std::move(p)), bet(b), expiry(timers) {}
  MatchPlayer creator;
  std::int64_t bet;
  TimerSlot expiry;
};

PrivateTables::PrivateTables(MatchPorts& ports, Timers& timers, std::uint64_t seed, Start start, Left left)
    : ports_(ports),
      timers_(timers),
      random_(seed),
      start_(std::move(start)),
      left_(std::move(left)),
      localBook_(timers, kCodeLife),
      self_(std::make_shared<PrivateTables*>(this)) {}

// Answers still on their way hold only a weak pointer to self_ and test what it points at, so from
// here on they do nothing.
PrivateTables::~PrivateTables() { *self_ = nullptr; }

void PrivateTables::Open(const MatchPlayer& creator, std::int64_t bet) {
  if (creator.coins < bet) {
    ports_.SendToUser(creator.id, "OUC", payload::Empty());
    return;
  }
  // Comes after the balance check, so a refused request leaves the table already open standing.
  // Cancel also marks a pending try of the creator's as given up.
  Cancel(creator.id);
  Prune();
  Store(creator, bet, 1);
}

void PrivateTables::Store(const MatchPlayer& creator, std::int64_t bet, int attempt) {
  const std::string code = NewCode();
  // Entered before Put, since an answer given inside the call makes Stored look the code up here.
  tables_.emplace(code, std::make_unique<Table>(creator, bet, timers_));
  codeOf_[creator.id] = code;
  std::weak_ptr<PrivateTables*> weak = self_;
  book_->Put(code, creator, bet, [weak, code, attempt](TableBook::Stored stored) {
    const auto self = weak.lock();
    if (self && *self) (*self)->Stored(code, stored, attempt);
  });
}

void PrivateTables::Stored(const std::string& code, TableBook::Stored stored, int attempt) {
  // Gone meanwhile (cancelled): its end follows the store in the book.
  const auto table = tables_.find(code);
  if (table == tables_.end()) return;
  Table& open = *table->second;
  if (stored != TableBook::Stored::Yes) {
    MatchPlayer creator = std::move(open.creator);
    const std::int64_t bet = open.bet;
    codeOf_.erase(creator.id);
    tables_.erase(table);
    // Attempts count from 1, so a clash on the eighth code is reported as a failure. Only a clash
    // is worth a new code; another failure ends it at once.
    if (stored == TableBook::Stored::Clash && attempt < kStoreAttempts) {
      Store(creator, bet, attempt + 1);
      return;
    }
    ports_.Log(MatchPorts::LogLevel::Warning, "private table of " + creator.id + " not opened: the code book failed");
    ports_.SendToUser(creator.id, "FX", payload::TableEnded("", "failed"));
    return;
  }
  open.expiry.Arm(kCodeLife, [this, code] { End(code, "expired", Tell::Confirmed); });
  ports_.Log(MatchPorts::LogLevel::Info,
             "private table " + code + " opened by " + open.creator.id + " for " + std::to_string(open.bet));
  ports_.SendToUser(open.creator.id, "FTR",
              payload::TableOpened(code, open.bet,
                                   std::chrono::duration_cast<std::chrono::seconds>(kCodeLife).count()));
}

bool PrivateTables::Join(const MatchPlayer& joiner, const nlohmann::ordered_json& data) {
  const auto found = data.find("code");
  std::string code = found != data.end() && found->is_string() ? found->get<std::string>() : "";
  if (code.size() > 2 * kCodeLength) code.resize(2 * kCodeLength);  // only echoed back, never logged whole
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Tested before the book is asked. Neither "limit" nor "busy" counts as a wrong try, so asking
  // again does not lengthen the wait.
  if (OverTries(joiner.socketId)) {
    Refuse(joiner, code, "limit", false);
    return false;
  }
  if (joining_.count(joiner.id) > 0) {
    Refuse(joiner, code, "busy", false);
    return false;
  }
  // Must be set before Take: an answer given inside the call erases it in Answered, and an entry
  // made afterwards would keep the joiner busy.
  joining_[joiner.id] = false;
  // A book that answers at once has seated the joiner (or refused them) before Take returns.
  auto seated = std::make_shared<bool>(false);
  std::weak_ptr<PrivateTables*> weak = self_;
  book_->Take(code, joiner, [weak, joiner, code, seated](TableBook::Taken taken) {
    const auto self = weak.lock();
    if (!self || !*self) return;
    *seated = taken.kind == TableBook::Taken::Kind::Seated;
    (*self)->Answered(joiner, code, std::move(taken));
  });
  return *seated || joining_.count(joiner.id) > 0;
}

// The second half of Join. Unknown and ended codes count against the socket; one's own code, a
// failing book or a short balance do not.
void PrivateTables::Answered(const MatchPlayer& joiner, const std::string& code, TableBook::Taken taken) {
  const auto pending = joining_.find(joiner.id);
  const bool left = pending != joining_.end() && pending->second;
  if (pending != joining_.end()) joining_.erase(pending);
  using Kind = TableBook::Taken::Kind;
  switch (taken.kind) {
    case Kind::Unknown: return Refuse(joiner, code, "unknown", true);
    case Kind::Ended: return Refuse(joiner, code, taken.why, true);
    case Kind::Own: return Refuse(joiner, code, "own", false);
    case Kind::Failed:
      ports_.Log(MatchPorts::LogLevel::Warning, "private table code tried by " + joiner.id + ": the code book failed");
      ports_.SendToUser(joiner.id, "FX", payload::TableEnded(code, "failed"));
      return;
    case Kind::Short:
      // The code stays open: the friend may top up, or another friend may take it.
      ports_.SendToUser(joiner.id, "OUC", payload::Empty());
      return;
    case Kind::Seated: break;
  }
  // A creator of this server: their table is no longer open.
  const auto table = tables_.find(code);
  if (table != tables_.end()) {
    // Removed directly and not through End, as the book has already given the code away. codeOf_
    // goes first because the id lives in the table.
    codeOf_.erase(table->second->creator.id);
    tables_.erase(table);
  }
  // Seated at a friend's table: one's own open table is no longer waited at.
  const auto own = codeOf_.find(joiner.id);
  // Should another node have taken that table meanwhile, the mark in endedEarly_ makes Seated
  // report that its pairing is to be left.
  if (own != codeOf_.end()) End(own->second, "cancelled", Tell::Never);
  ports_.Log(MatchPorts::LogLevel::Info, "private table " + code + " taken by " + joiner.id);
  ports_.SendToUser(joiner.id, "FJR", payload::TableJoined(code, taken.bet));
  start_({std::move(taken.creator), joiner}, taken.bet, code);
  // After start_, so that there is a pairing to leave.
  if (left && left_) left_(joiner.id);
}

// A pending try is only marked here; if the book then seats the joiner, Answered starts the
// pairing and leaves it at once.
bool PrivateTables::Cancel(const UserId& user) {
  const auto pending = joining_.find(user);
  if (pending != joining_.end()) pending->second = true;
  const auto code = codeOf_.find(user);
  if (code == codeOf_.end()) return pending != joining_.end();
  End(code->second, "cancelled", Tell::Answered);
  return true;
}

void PrivateTables::Gone(const UserId& user) {
  const auto pending = joining_.find(user);
  if (pending != joining_.end()) pending->second = true;
  const auto code = codeOf_.find(user);
  if (code != codeOf_.end()) End(code->second, "cancelled", Tell::Never);
}

// End removes the table before it asks the book, so the map shrinks on each pass. These tables are
// not marked in endedEarly_, so a code another node took first still leads to its match.
void PrivateTables::CloseAll() {
  while (!tables_.empty()) End(tables_.begin()->first, "maintenance", Tell::Confirmed);
}

bool PrivateTables::Seated(const UserId& creator, const std::string& code) {
  const auto open = codeOf_.find(creator);
  // The code is compared too, since the creator may have opened another table by the time this
  // report comes, and that one must stay.
  if (open != codeOf_.end() && open->second == code) {
    tables_.erase(code);
    codeOf_.erase(open);
  }
  const auto early = endedEarly_.find(creator);
  if (early == endedEarly_.end() || early->second != code) return false;
  endedEarly_.erase(early);
  return true;
}

bool PrivateTables::Holds(const UserId& creator) const { return codeOf_.count(creator) > 0; }

std::string PrivateTables::NewCode() {
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string code;
  for (std::size_t i = 0; i < kCodeLength; ++i) code += kAlphabet[pick(random_)];
  return code;
}

// The code comes by value because callers pass the string inside codeOf_ or the one held by the
// expiry lambda, and both may be destroyed here before the book is called.
void PrivateTables::End(std::string code, const std::string& why, Tell tell) {
  const auto table = tables_.find(code);
  if (table == tables_.end()) return;
  const UserId creator = table->second->creator.id;
  codeOf_.erase(creator);
  // May destroy the timer slot whose call is running; nothing of it is used after.
  tables_.erase(table);
  // Until the book answers, the code may be taken elsewhere: the creator's seat there is then left.
  if (tell != Tell::Confirmed) endedEarly_[creator] = code;
  std::weak_ptr<PrivateTables*> weak = self_;
  book_->End(code, creator, why, [weak, code, creator, why, tell](bool ended) {
    const auto self = weak.lock();
    if (!self || !*self) return;
    PrivateTables& me = **self;
    if (tell == Tell::Answered) me.ports_.SendToUser(creator, "FX", payload::TableEnded(code, why));
    if (!ended) return;  // taken first: the pairing goes on (or is left, when ended early)
    const auto early = me.endedEarly_.find(creator);
    // The same creator may have ended a later table meanwhile; this answer must not drop that
    // mark.
    if (early != me.endedEarly_.end() && early->second == code) me.endedEarly_.erase(early);
    me.ports_.Log(MatchPorts::LogLevel::Info, "private table " + code + " of " + creator + " ended: " + why);
    if (tell == Tell::Confirmed) me.ports_.SendToUser(creator, "FX", payload::TableEnded(code, why));
  });
}

void PrivateTables::Refuse(const MatchPlayer& joiner, const std::string& code, const std::string& why, bool wrong) {
  if (wrong) tries_[joiner.socketId].push_back(timers_.Now());
  ports_.Log(wrong ? MatchPorts::LogLevel::Info : MatchPorts::LogLevel::Debug,
             "private table code tried by " + joiner.id + " on socket " + joiner.socketId + " refused: " + why);
  ports_.SendToUser(joiner.id, "FX", payload::TableEnded(code, why));
}

// Times are oldest first, so those past kCodeLife go from the front. With ten left the next try is
// refused, until the oldest is 600 seconds old and nine remain.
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

// OverTries tidies only the socket that is trying, so entries of sockets that do not come back are
// cleared here, when a table is opened.
void PrivateTables::Prune() {
  for (auto it = tries_.begin(); it != tries_.end();) {
    auto& times = it->second;
    while (!times.empty() && timers_.Now() - times.front() >= kCodeLife) times.pop_front();
    it = times.empty() ? tries_.erase(it) : std::next(it);
  }
}

}  // namespace server
