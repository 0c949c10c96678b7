/*
 * Keeps two maps in step: sessions by socket id, which own the Session objects, and the
 * user-to-socket index that Bind writes and Remove clears. Add must come before Bind, since
 * binding an unknown socket changes nothing. A Session pointer handed out is good only until its
 * entry is erased or replaced.
 */
#include "server/core/SessionTable.hpp"

namespace server {

Session& SessionTable::Add(sio::SocketRef socket, RateLimiter limiter) {
  // Read before the socket is moved into the session.
  const std::string id = socket.Id();
  auto session = std::make_unique<Session>(Session{std::move(socket), limiter, std::nullopt, {}, 0, false, {}, {}, nullptr});
  Session& ref = *session;
  sessions_[id] = std::move(session);
  return ref;
}

std::optional<std::string> SessionTable::Remove(const std::string& socketId) {
  auto it = sessions_.find(socketId);
  if (it == sessions_.end()) return std::nullopt;
  std::optional<std::string> user;
  if (it->second->account) {
    auto bound = socketOf_.find(it->second->account->userId);
    // The index entry goes only if it still names this socket, so a user bound elsewhere stays
    // signed in.
    if (bound != socketOf_.end() && bound->second == socketId) {
      user = bound->first;
      socketOf_.erase(bound);
    }
  }
  sessions_.erase(it);
  return user;
}

Session* SessionTable::Find(const std::string& socketId) {
  auto it = sessions_.find(socketId);
  return it == sessions_.end() ? nullptr : it->second.get();
}

Session* SessionTable::ForUser(const std::string& userId) {
  auto it = socketOf_.find(userId);
  return it == socketOf_.end() ? nullptr : Find(it->second);
}

std::optional<std::string> SessionTable::Bind(const std::string& socketId, Account account) {
  Session* session = Find(socketId);
  if (!session) return std::nullopt;
  // The socket may have carried someone else before.
  if (session->account && session->account->userId != account.userId) {
    auto bound = socketOf_.find(session->account->userId);
    if (bound != socketOf_.end() && bound->second == socketId) socketOf_.erase(bound);
  }
  std::optional<std::string> previous;
  auto bound = socketOf_.find(account.userId);
  // If user 7 moves from socket A to B, A's account is cleared and A is returned; binding again on
  // the same socket returns nothing.
  if (bound != socketOf_.end() && bound->second != socketId) {
    previous = bound->second;
    if (Session* old = Find(bound->second)) old->account.reset();
  }
  socketOf_[account.userId] = socketId;
  session->account = std::move(account);
  return previous;
}

}  // namespace server
