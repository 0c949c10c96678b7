/*
 * Serves HTTP on a thread of its own and passes a request on only after its bearer token has
 * matched. Start binds on the caller's thread, so that a failure reaches the caller, and launches
 * the serving thread afterwards. Stop raises a flag for a waiting handler, shuts the server down
 * from its own thread and then joins it.
 */
#include "server/admin/AdminServer.hpp"

#include <atomic>
#include <system_error>
#include <thread>

#include <boost/asio/error.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

namespace server {

struct AdminServer::Impl {
  // Declared before the server that uses it, and so destroyed after it.
  boost::asio::io_context io;
  std::uint16_t port;
  std::string token;
  Handler handler;
  std::function<void(const std::string&)> refused;
  std::unique_ptr<sio::Server> server;
  std::thread thread;
  std::uint16_t bound = 0;
  std::atomic<bool> stopping{false};
};

AdminServer::AdminServer(std::uint16_t port, std::string token, Handler handler,
                         std::function<void(const std::string&)> refused)
    : impl_(std::make_unique<Impl>()) {
  impl_->refused = std::move(refused);
  impl_->port = port;
  impl_->token = std::move(token);
  impl_->handler = std::move(handler);
}

AdminServer::~AdminServer() { Stop(); }

bool AdminServer::Authorized(std::string_view header, std::string_view token) {
  constexpr std::string_view kScheme = "Bearer ";
  // An empty token matches nothing, not even a bare scheme. Equal sizes keep the loop below inside
  // both texts.
  if (token.empty() || header.size() != kScheme.size() + token.size() || header.substr(0, kScheme.size()) != kScheme) {
    return false;
  }
  const std::string_view given = header.substr(kScheme.size());
  // Collects differences over the full length instead of stopping at the first, so the time taken
  // does not show how much of a guess was right.
  unsigned char diff = 0;
  for (std::size_t i = 0; i < token.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ token[i]);
  return diff == 0;
}

void AdminServer::Start(IfTaken ifTaken) {
  sio::ServerOptions options;
  options.bindAddress = "127.0.0.1";
  options.port = impl_->port;
  // Nothing speaks Socket.IO here: a path nobody asks for, and a connection is dropped at once.
  options.path = "/.no-socket-io/";
  try {
    Listen(options);
  } catch (const std::system_error& e) {
    if (ifTaken == IfTaken::Fail || e.code() != std::errc::address_in_use) throw;
    // Port 0 lets the system choose a free port, which is why the bound one is read back below.
    options.port = 0;
    Listen(options);
  }
  impl_->bound = impl_->server->Port();
  impl_->thread = std::thread([impl = impl_.get()] {
    // Keeps run() from returning while the server is idle; io.stop() in Stop ends it.
    auto work = boost::asio::make_work_guard(impl->io);
    impl->io.run();
  });
}

void AdminServer::Listen(const sio::ServerOptions& options) {
  // On a second try this replaces the server left by the failed one.
  impl_->server = std::make_unique<sio::Server>(impl_->io, options);
  impl_->server->OnConnection([](sio::ServerSocket& socket) { socket.Disconnect(); });
  impl_->server->OnHttp([impl = impl_.get()](const sio::Server::Request& request) {
    if (!Authorized(request.Header("authorization"), impl->token)) {
      if (impl->refused) impl->refused(request.method + " " + request.path);
      return sio::Server::Response{401, "text/plain; charset=utf-8", "unauthorized\n"};
    }
    return impl->handler(request, impl->stopping);
  });
  impl_->server->Listen();
}

void AdminServer::Stop() {
  // Never started or already stopped: the destructor may follow an explicit Stop.
  if (!impl_ || !impl_->thread.joinable()) return;
  // Set before posting: the thread may be inside a handler that waits for the game, and the posted
  // stop cannot run until that handler returns.
  impl_->stopping = true;
  boost::asio::post(impl_->io, [impl = impl_.get()] {
    impl->server->Stop();
    impl->io.stop();
  });
  impl_->thread.join();
  impl_->server.reset();
}

std::uint16_t AdminServer::Port() const { return impl_->bound; }

}  // namespace server
