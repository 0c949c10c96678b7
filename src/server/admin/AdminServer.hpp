#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sio/server/Server.hpp"

namespace server {

// The admin port: plain HTTP on 127.0.0.1 only, every request carrying
// "Authorization: Bearer <token>" (compared in constant time), on a thread and io_context of its
// own so that an admin request waiting for the store never holds up the game. The handler runs on
// that thread; it hops to the game thread itself for anything of the game's state.
class AdminServer {
 public:
  // `stopping` turns true once Stop() begins: a handler waiting for the game gives up then.
  using Handler = std::function<sio::Server::Response(const sio::Server::Request& request,
                                                      const std::atomic<bool>& stopping)>;

  // `refused` hears of every request turned away for its token (on the admin thread; never the
  // token itself).
  AdminServer(std::uint16_t port, std::string token, Handler handler,
              std::function<void(const std::string& what)> refused = nullptr);
  ~AdminServer();
  AdminServer(const AdminServer&) = delete;
  AdminServer& operator=(const AdminServer&) = delete;

  // What Start does when its port is taken.
  enum class IfTaken { Fail, AnyFreePort };
  // Binds (throws std::system_error when it cannot) and starts the thread.
  void Start(IfTaken ifTaken = IfTaken::Fail);
  // Stops accepting and joins the thread.
  void Stop();
  std::uint16_t Port() const;

  // The bearer check on its own, for tests: true when the header names exactly `token`.
  static bool Authorized(std::string_view header, std::string_view token);

 private:
  void Listen(const sio::ServerOptions& options);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
