#pragma once

#include <map>
#include <string>

#include "server/match/TableBook.hpp"
#include "server/match/Timers.hpp"

namespace server {

// The codes of one server, in memory; every answer comes at once. An ended code is remembered
// (for the refusal of a later try, and so it is not given out again) as long as it could have
// lived.
class LocalTableBook final : public TableBook {
 public:
  LocalTableBook(Timers& timers, Timers::Duration life) : timers_(timers), life_(life) {}

  void Put(const std::string& code, const MatchPlayer& creator, std::int64_t bet,
           std::function<void(Stored)> done) override;
  void Take(const std::string& code, const MatchPlayer& joiner, std::function<void(Taken)> done) override;
  void End(const std::string& code, const UserId& creator, const std::string& why,
           std::function<void(bool ended)> done) override;

 private:
  struct Open {
    MatchPlayer creator;
    std::int64_t bet = 0;
  };
  struct Ended {
    std::string why;
    Timers::Clock::time_point at;
  };

  void Close(const std::string& code, const std::string& why);
  void Prune();

  Timers& timers_;
  Timers::Duration life_;
  std::map<std::string, Open> open_;
  std::map<std::string, Ended> ended_;
};

}  // namespace server
