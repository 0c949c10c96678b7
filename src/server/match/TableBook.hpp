#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "server/match/MatchPlayer.hpp"

namespace server {

// Where private tables' codes are kept, and the one place that decides who takes a code: this
// server's memory (LocalTableBook) or a store every node of a cluster shares. A code is stored
// once, taken once, and ended once; each answer may come later (a shared store is asked over the
// network) and a book answers every call exactly once.
//
// Not the rules of a table (who may open or try one, limits, messages): PrivateTables' own.
class TableBook {
 public:
  enum class Stored { Yes, Clash, Failed };

  // What trying a code found.
  struct Taken {
    enum class Kind { Seated, Unknown, Ended, Own, Short, Failed };
    Kind kind = Kind::Failed;
    // Seated: the creator as they opened the table, and its bet.
    MatchPlayer creator;
    std::int64_t bet = 0;
    // Ended: how ("taken", "cancelled", "expired", "maintenance").
    std::string why;
  };

  virtual ~TableBook() = default;

  // Keeps `code` open for the creator; Clash when the code is open or was given out lately.
  virtual void Put(const std::string& code, const MatchPlayer& creator, std::int64_t bet,
                   std::function<void(Stored)> done) = 0;
  // The joiner takes the code if it is open, not their own, and their coins cover its bet.
  virtual void Take(const std::string& code, const MatchPlayer& joiner, std::function<void(Taken)> done) = 0;
  // Ends the creator's open code; true when it was still open (not taken, nor ended before).
  virtual void End(const std::string& code, const UserId& creator, const std::string& why,
                   std::function<void(bool ended)> done) = 0;
};

}  // namespace server
