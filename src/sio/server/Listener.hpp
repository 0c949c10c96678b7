#pragma once

#include <cstdint>
#include <memory>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "sio/server/FoldedLog.hpp"
#include "sio/server/Hub.hpp"

namespace sio::srv {

// The listening socket: binds, accepts, and starts an HttpSession on the stream the options
// call for (TLS or plain) for each connection. An accept error other than our own close (out of
// file descriptors, say) is retried after a pause that doubles while the errors go on (never a
// spin), and logged once per interval with the count. Accepts on the hub's accept executor and
// hands each connection to the next I/O executor.
class Listener : public std::enable_shared_from_this<Listener> {
 public:
  explicit Listener(std::shared_ptr<Hub> hub);

  // Throws std::system_error when the address cannot be bound.
  void Open();
  void Run();
  void Stop();
  std::uint16_t Port() const { return port_; }

 private:
  void DoAccept();
  void OnAccept(boost::system::error_code ec, boost::asio::ip::tcp::socket socket);
  void Launch(boost::asio::ip::tcp::socket socket);

  std::shared_ptr<Hub> hub_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retryTimer_;
  FoldedLog acceptFailures_;
  std::chrono::milliseconds retryPause_;
  std::uint16_t port_ = 0;
  bool stopped_ = false;
};

}  // namespace sio::srv
