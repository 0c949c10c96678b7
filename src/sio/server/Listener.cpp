/*
 * Turns the configured address and port into running HTTP sessions. Open() binds synchronously and
 * throws on failure; Run() then starts a chain with one accept outstanding at a time, each
 * completion arming the next directly or through the retry timer. The chain and its stop flag stay
 * on the acceptor's executor, while Launch() sets each socket up on the I/O executor it was
 * accepted for. Pending handlers own the listener through shared_from_this(), so it has to be held
 * by a shared_ptr.
 */
#include "sio/server/Listener.hpp"

#include <algorithm>
#include <system_error>

#include "sio/server/ClientAddress.hpp"
#include "sio/server/HttpSession.hpp"

namespace sio::srv {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {
constexpr std::chrono::milliseconds kFirstRetryPause{50};
constexpr std::chrono::milliseconds kLongestRetryPause{1000};
}  // namespace

Listener::Listener(std::shared_ptr<Hub> hub)
    : hub_(std::move(hub)),
      acceptor_(hub_->AcceptExecutor()),
      retryTimer_(acceptor_.get_executor()),
      acceptFailures_(hub_->options.logInterval),
      retryPause_(kFirstRetryPause) {}

void Listener::Open() {
  boost::system::error_code ec;
  const auto address = net::ip::make_address(hub_->options.bindAddress, ec);
  if (ec) throw std::system_error(ec, "sio server: bad bind address '" + hub_->options.bindAddress + "'");
  const tcp::endpoint endpoint(address, hub_->options.port);
  auto check = [&](const char* what) {
    if (ec) throw std::system_error(ec, std::string("sio server: ") + what + " " + hub_->options.bindAddress + ":" +
                                            std::to_string(hub_->options.port));
  };
  acceptor_.open(endpoint.protocol(), ec);
  check("cannot open");
  // Has to precede bind() to have any effect on it.
  acceptor_.set_option(net::socket_base::reuse_address(true), ec);
  check("cannot set SO_REUSEADDR on");
  acceptor_.bind(endpoint, ec);
  check("cannot bind");
  acceptor_.listen(net::socket_base::max_listen_connections, ec);
  check("cannot listen on");
  // Read back from the socket because a configured port of 0 lets the system pick one.
  port_ = acceptor_.local_endpoint(ec).port();
  check("cannot read the port of");
}

void Listener::Run() { DoAccept(); }

void Listener::Stop() {
  // Hops to the acceptor's executor, so stopped_ needs no lock. Closing completes the pending
  // accept with an error, which OnAccept() ignores once the flag is set.
  hub_->ToIo(acceptor_.get_executor(), [self = shared_from_this()] {
    self->stopped_ = true;
    boost::system::error_code ignored;
    self->acceptor_.close(ignored);
    self->retryTimer_.cancel();
  });
}

void Listener::DoAccept() {
  // The executor is picked when the accept is armed, so a failed accept uses up a turn of the
  // rotation too.
  acceptor_.async_accept(hub_->NextIoExecutor(), [self = shared_from_this()](boost::system::error_code ec, tcp::socket socket) {
    self->OnAccept(ec, std::move(socket));
  });
}

void Listener::OnAccept(boost::system::error_code ec, tcp::socket socket) {
  if (stopped_ || hub_->stopped) return;
  if (ec) {
    if (const std::uint64_t count = acceptFailures_.Note()) {
      hub_->Log(std::to_string(count) + " accept" + (count == 1 ? "" : "s") + " failed (latest: " + ec.message() +
                "); retrying");
    }
    retryTimer_.expires_after(retryPause_);
    // Doubled after the timer is set: successive failures wait 50, 100, 200, 400, 800, then 1000
    // ms.
    retryPause_ = std::min(retryPause_ * 2, kLongestRetryPause);
    retryTimer_.async_wait([self = shared_from_this()](boost::system::error_code waitEc) {
      // A wait that had already expired when cancel() came reports no error, hence the second
      // test.
      if (!waitEc && !self->stopped_) self->DoAccept();
    });
    return;
  }
  retryPause_ = kFirstRetryPause;
  // Started on its own executor: from here on the connection is that thread's alone.
  auto executor = socket.get_executor();
  hub_->ToIo(executor, [self = shared_from_this(), socket = std::move(socket)]() mutable {
    self->Launch(std::move(socket));
  });
  DoAccept();
}

void Listener::Launch(tcp::socket socket) {
  boost::system::error_code ec;
  // Socket.IO traffic is small frames that want to go out now.
  socket.set_option(tcp::no_delay(true), ec);
  const auto remote = socket.remote_endpoint(ec);
  // Returning destroys the socket, which closes it; the same holds for a refused slot below.
  if (ec) return;  // already gone
  std::string address = CanonicalAddress(remote.address().to_string());
  // One peer's connections are bounded before a byte is read: closed at once past its cap.
  auto slot = hub_->caps.AdmitConnection(address, [this](const std::string& line) { hub_->Log(line); });
  if (!slot) return;
  if (hub_->tls) {
    auto session = std::make_shared<HttpSession<TlsStream>>(hub_, TlsStream(std::move(socket), *hub_->tls), std::move(address));
    session->Hold(std::move(slot));
    session->Run();
  } else {
    auto session = std::make_shared<HttpSession<PlainStream>>(hub_, PlainStream(std::move(socket)), std::move(address));
    session->Hold(std::move(slot));
    session->Run();
  }
}

}  // namespace sio::srv
