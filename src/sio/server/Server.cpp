#include "sio/server/Server.hpp"

#include <iostream>
#include <stdexcept>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <nlohmann/json.hpp>

#include "sio/server/Connection.hpp"
#include "sio/server/DisconnectReason.hpp"
#include "sio/server/Hub.hpp"
#include "sio/server/Listener.hpp"

namespace sio {
namespace {

// Folds ASCII letters only, whatever the locale: "Content-Type" equals "content-type", while other
// bytes must match exactly.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Leaves TLS 1.2 and later enabled. The first file that fails throws with its name and the reason,
// so the caller gets a context with both files loaded or none.
std::unique_ptr<boost::asio::ssl::context> LoadTls(const TlsFiles& files) {
  namespace ssl = boost::asio::ssl;
  auto context = std::make_unique<ssl::context>(ssl::context::tls_server);
  context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                       ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
  boost::system::error_code ec;
  context->use_certificate_chain_file(files.certificateChainFile, ec);
  if (ec) throw std::runtime_error("sio server: cannot load certificate chain " + files.certificateChainFile + ": " + ec.message());
  context->use_private_key_file(files.privateKeyFile, ssl::context::pem, ec);
  if (ec) throw std::runtime_error("sio server: cannot load private key " + files.privateKeyFile + ": " + ec.message());
  return context;
}

}  // namespace

namespace srv {

Hub::Hub(boost::asio::io_context& ioContext, ServerOptions serverOptions)
    : io(ioContext), options(std::move(serverOptions)), caps(options) {
  if (options.ioThreads == 0) return;
  // A handler that throws on an I/O thread costs what it was doing, never the thread.
  pool_ = std::make_unique<IoPool>(options.ioThreads, [this](const std::string& line) { LogError(line); });
  for (std::size_t lane = 0; lane < pool_->Size(); ++lane) {
    toApp_.push_back(std::make_shared<Mailbox>(io.get_executor()));
    toLane_.push_back(std::make_shared<Mailbox>(pool_->Context(lane).get_executor()));
  }
  laneItems_.resize(pool_->Size());
}

void Hub::KickLanes() {
  kickPosted_ = false;
  if (stagedLanes_.empty()) return;
  auto lanes = std::move(stagedLanes_);
  stagedLanes_.clear();
  if (pool_->Finished()) {
    for (std::size_t lane : lanes) laneItems_[lane].clear();
    return;
  }
  // Every lane's items are staged before the first Kick(), so a woken lane finds them already in
  // its mailbox.
  for (std::size_t lane : lanes) toLane_[lane]->Stage(laneItems_[lane]);
  if (lanes.size() == 1) {
    toLane_[lanes.front()]->Kick();
    return;
  }
  // Waking a thread that sleeps in epoll costs a system call: the application's thread wakes one
  // and that one wakes the rest, so the game thread pays once per turn, not once per I/O thread.
  auto& courier = pool_->Context(lanes.front());
  // Holding the hub keeps the mailboxes alive until this has run on the courier's thread.
  boost::asio::post(courier, [self = shared_from_this(), lanes = std::move(lanes)] {
    for (std::size_t lane : lanes) self->toLane_[lane]->Kick();
  });
}

// Compares contexts by address. The application's own io_context matches no lane and gives
// kNoLane, as does having no pool.
std::size_t Hub::LaneOf(const Executor& executor) const {
  if (!pool_) return IoPool::kNoLane;
  const auto& context = boost::asio::query(executor, boost::asio::execution::context);
  for (std::size_t lane = 0; lane < pool_->Size(); ++lane)
    if (&context == &pool_->Context(lane)) return lane;
  return IoPool::kNoLane;
}

Hub::~Hub() = default;

Hub::Executor Hub::NextIoExecutor() {
  if (!pool_) return io.get_executor();
  // Counter values 3, 4, 5 over three lanes pick 0, 1, 2. Relaxed order is enough: the counter
  // only spreads connections and publishes no other data.
  return pool_->Context(nextLane_.fetch_add(1, std::memory_order_relaxed) % pool_->Size()).get_executor();
}

Hub::Executor Hub::AcceptExecutor() { return pool_ ? pool_->Context(0).get_executor() : io.get_executor(); }

void Hub::FinishIo(std::chrono::milliseconds grace) {
  if (!pool_) return;
  pool_->Finish(grace);
  // Staged for threads that are gone: never to run.
  for (auto& box : toLane_) box->Drop();
  for (auto& items : laneItems_) items.clear();
  stagedLanes_.clear();
}

void Hub::Report(const std::string& line, bool error) {
  if (!pool_ || io.get_executor().running_in_this_thread()) {
    Write(line, error);
    return;
  }
  // The application's log is its own: called on its thread, and not once the server has stopped.
  // From an I/O thread that catches a throw while the server is being destroyed: nobody to tell.
  auto self = weak_from_this().lock();
  if (!self) return;
  boost::asio::post(io, [self = std::move(self), line, error] {
    if (!self->stopped) self->Write(line, error);
  });
}

void Hub::Write(const std::string& line, bool error) const {
  if (error && options.logError) {
    options.logError(line);
  } else if (options.log) {
    options.log(line);
  } else {
    std::cerr << "sio server: " << line << std::endl;
  }
}

}  // namespace srv

// The view points into this request's headers, so it must not outlive them. An absent header and
// an empty one look the same.
std::string_view Server::Request::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (SameLetters(key, name)) return value;
  return {};
}

// The hub is shared because posted functions hold it too and may still run after the Server is
// gone.
struct Server::Impl {
  Impl(boost::asio::io_context& io, ServerOptions options) : hub(std::make_shared<srv::Hub>(io, std::move(options))) {}
  std::shared_ptr<srv::Hub> hub;
  std::shared_ptr<srv::Listener> listener;
};

Server::Server(boost::asio::io_context& io) : Server(io, ServerOptions{}) {}

Server::Server(boost::asio::io_context& io, ServerOptions options)
    : impl_(std::make_unique<Impl>(io, std::move(options))) {}

// An earlier Stop() makes this one return at once, but the pool is finished either way.
Server::~Server() {
  Stop();
  // The I/O threads get the close deadline to finish the polite closes Stop() began.
  impl_->hub->FinishIo(impl_->hub->options.closeTimeout);
}

void Server::OnConnection(ConnectionHandler handler) { impl_->hub->onConnection = std::move(handler); }

void Server::OnHttp(HttpHandler handler) { impl_->hub->onHttp = std::move(handler); }

void Server::OnHttpAsync(AsyncHttpHandler handler) { impl_->hub->onHttpAsync = std::move(handler); }

void Server::Listen() {
  auto& hub = *impl_->hub;
  if (hub.stopped) throw std::logic_error("sio server: Listen() after Stop()");
  if (impl_->listener) return;
  if (hub.options.tls) hub.tls = LoadTls(*hub.options.tls);
  auto listener = std::make_shared<srv::Listener>(impl_->hub);
  listener->Open();
  listener->Run();
  // Set last: if loading, Open() or Run() throws, the listener stays null, Port() stays 0 and
  // Listen() may be called again.
  impl_->listener = std::move(listener);
}

void Server::Stop() {
  auto& hub = *impl_->hub;
  if (hub.stopped) return;
  // Set before any handler runs, so a disconnect handler that calls Stop() again returns at once.
  hub.stopped = true;
  if (impl_->listener) impl_->listener->Stop();
  if (hub.Threaded()) {
    // The sessions end on their own threads; the application hears of every socket now, as it
    // does without I/O threads.
    auto sockets = std::move(hub.sockets);
    // Emptied before the disconnect handlers run: one that calls Find() or SocketCount() sees no
    // sockets, and nothing it does can disturb the loop over the local map.
    hub.sockets.clear();
    for (const auto& [id, weak] : sockets)
      if (auto socket = weak.lock()) socket->Closed(reason::kServerShutdown);
  }
  // Behind whatever the application emitted before: that still goes out before the close.
  for (const auto& connection : hub.LiveConnections())
    hub.ToLane(hub.LaneOf(connection->Executor()), [connection] { connection->Shutdown(); });
  // Must not wait for a later turn: the destructor may follow directly, and FinishIo() discards
  // whatever is still staged.
  if (hub.Threaded()) hub.KickLanes();
  // Releases what the handlers captured. SocketClient calls a copy of onConnection, so Stop() from
  // inside that handler does not destroy the function being run.
  hub.onConnection = nullptr;
  hub.onHttp = nullptr;
  hub.onHttpAsync = nullptr;
  hub.sockets.clear();
}

std::uint16_t Server::Port() const { return impl_->listener ? impl_->listener->Port() : 0; }

const ServerOptions& Server::Options() const { return impl_->hub->options; }

void Server::Emit(std::string_view socketId, std::string_view event, const ServerSocket::Args& args) {
  Find(socketId).Emit(event, args);
}

void Server::Disconnect(std::string_view socketId) { Find(socketId).Disconnect(); }

// The map holds weak pointers, so an id can still be listed after its socket has gone; both cases
// give an empty SocketRef.
SocketRef Server::Find(std::string_view socketId) const {
  const auto& sockets = impl_->hub->sockets;
  auto found = sockets.find(std::string(socketId));
  if (found == sockets.end()) return {};
  auto socket = found->second.lock();
  return socket ? socket->Ref() : SocketRef{};
}

// A new socket is already counted while its connection handler runs, since SocketClient adds it to
// the map first.
std::size_t Server::SocketCount() const { return impl_->hub->sockets.size(); }

Server::CapRefusals Server::RefusedAtCaps() const {
  const auto refused = impl_->hub->caps.Refusals();
  return {refused.total, refused.perAddress, refused.connections};
}

}  // namespace sio
