#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/core/RateLimiter.hpp"
#include "server/core/RequestParser.hpp"
#include "server/core/Services.hpp"
#include "server/match/Timers.hpp"
#include "sio/server/SocketRef.hpp"

namespace server {

// One connected socket: its rate limit, and the account once it signed in.
struct Session {
  sio::SocketRef socket;
  RateLimiter limiter;
  std::optional<Account> account;
  // Requests whose answer is still on its way (a second one of the same kind is refused).
  std::set<std::string> inFlight;
  // Store answers still owed to this socket, and whether it is to be dropped once they are in.
  int pending = 0;
  bool dropping = false;
  // Requests that need a sign-in, sent while this socket's sign-in was under way: served once it
  // lands (the client sent them in that order).
  std::vector<ParsedRequest> held;
  // The client's address (behind a trusted proxy, the one it forwarded).
  std::string address;
  // Closes the socket unless it signs in first; gone once it has.
  std::unique_ptr<TimerSlot> signInDeadline;

  bool SignedIn() const { return account.has_value(); }
};

// The connected sockets and which user each one carries. A user lives on one socket at a time:
// signing in again elsewhere moves the user to the new socket and leaves the old one signed out.
class SessionTable {
 public:
  Session& Add(sio::SocketRef socket, RateLimiter limiter);
  // Forgets the socket; the user it carried, if it still carried one.
  std::optional<std::string> Remove(const std::string& socketId);
  Session* Find(const std::string& socketId);
  Session* ForUser(const std::string& userId);
  // Binds the account to the socket; the socket the user was on before, if another.
  std::optional<std::string> Bind(const std::string& socketId, Account account);

  std::size_t Count() const { return sessions_.size(); }
  std::size_t SignedIn() const { return socketOf_.size(); }
  template <class F>
  void ForEach(F&& f) {
    for (auto& [id, session] : sessions_) f(*session);
  }

 private:
  std::map<std::string, std::unique_ptr<Session>> sessions_;
  std::unordered_map<std::string, std::string> socketOf_;  // user id -> socket id
};

}  // namespace server
