/*
 * Keeps private tables' codes in two maps, one for open tables and one for ended ones. A code
 * enters the first through Put and moves to the second when it is taken or its creator ends it,
 * and it is forgotten after its remembered time. Each request calls `done` before it returns, so
 * the caller's callback runs inside its own call.
 */
#include "server/match/LocalTableBook.hpp"

#include <iterator>

namespace server {

void LocalTableBook::Put(const std::string& code, const MatchPlayer& creator, std::int64_t bet,
                         std::function<void(Stored)> done) {
  Prune();
  if (open_.count(code) > 0 || ended_.count(code) > 0) {
    done(Stored::Clash);
    return;
  }
  open_[code] = Open{creator, bet};
  done(Stored::Yes);
}

void LocalTableBook::Take(const std::string& code, const MatchPlayer& joiner, std::function<void(Taken)> done) {
  Taken taken;
  const auto open = open_.find(code);
  if (open == open_.end()) {
    // Pruning first makes a code whose time is up answer Unknown instead of Ended.
    Prune();
    const auto ended = ended_.find(code);
    taken.kind = ended == ended_.end() ? Taken::Kind::Unknown : Taken::Kind::Ended;
    if (ended != ended_.end()) taken.why = ended->second.why;
  } else if (open->second.creator.id == joiner.id) {
    taken.kind = Taken::Kind::Own;
  } else if (joiner.coins < open->second.bet) {
    taken.kind = Taken::Kind::Short;
  } else {
    taken.kind = Taken::Kind::Seated;
    // The creator and the bet must be taken out before Close, which erases the entry `open` points
    // to.
    taken.creator = std::move(open->second.creator);
    taken.bet = open->second.bet;
    Close(code, "taken");
  }
  done(std::move(taken));
}

void LocalTableBook::End(const std::string& code, const UserId& creator, const std::string& why,
                         std::function<void(bool)> done) {
  const auto open = open_.find(code);
  const bool ended = open != open_.end() && open->second.creator.id == creator;
  if (ended) Close(code, why);
  done(ended);
}

void LocalTableBook::Close(const std::string& code, const std::string& why) {
  open_.erase(code);
  ended_[code] = Ended{why, timers_.Now()};
}

void LocalTableBook::Prune() {
  for (auto it = ended_.begin(); it != ended_.end();) {
    // With a life of 600 s, a code that ended at 0 s is kept at 599 s and dropped at 600 s.
    it = timers_.Now() - it->second.at >= life_ ? ended_.erase(it) : std::next(it);
  }
}

}  // namespace server
