#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <variant>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

#include "sio/client/Transport.hpp"

namespace sio {

// The desktop's transport, on Beast: one WebSocket connection attempt and, once up, its session: resolve, connect, TLS (for https),
// WebSocket handshake, then a read loop and a write queue. A Link carries frames and nothing
// else: Engine.IO and Socket.IO live in the Manager. It is shared by its own pending handlers,
// so a Manager can drop it at any moment; Shutdown or Abort end its work and its reports.
class Link final : public Transport, public std::enable_shared_from_this<Link> {
 public:
  // `tls` is required when settings.url.tls; the Link keeps it alive while it needs it.
  Link(boost::asio::io_context& io, std::shared_ptr<boost::asio::ssl::context> tls, LinkSettings settings);

  void Start(LinkListener* listener) override;
  // Queues a text frame, sent once the link is up; dropped after Shutdown, Abort or a failure.
  void Send(std::string frame) override;
  // Stops reporting, sends what is queued, then closes the WebSocket within the handshake deadline.
  void Shutdown() override;
  // Stops reporting and cancels everything at once.
  void Abort() override;

 private:
  using PlainStream = boost::beast::websocket::stream<boost::beast::tcp_stream>;
  using TlsStream = boost::beast::websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

  void OnResolve(boost::system::error_code ec, boost::asio::ip::tcp::resolver::results_type results);
  void OnConnect(boost::system::error_code ec);
  void OnTlsHandshake(boost::system::error_code ec);
  void OnHandshake(boost::system::error_code ec);
  void Read();
  void OnRead(boost::system::error_code ec, std::size_t bytes);
  void Write();
  void OnWrite(boost::system::error_code ec, std::size_t bytes);
  void CloseGracefully();
  void OnClose(boost::system::error_code ec);
  void Fail(LinkStage stage, boost::system::error_code ec, const char* what);
  void CloseSocket();
  boost::beast::tcp_stream& Tcp();
  static std::variant<PlainStream, TlsStream> MakeStream(boost::asio::io_context& io, boost::asio::ssl::context* tls);
  template <class F>
  decltype(auto) Visit(F&& f) {
    return std::visit(std::forward<F>(f), stream_);
  }

  std::shared_ptr<boost::asio::ssl::context> tls_;
  LinkSettings settings_;
  LinkListener* listener_ = nullptr;
  boost::asio::ip::tcp::resolver resolver_;
  boost::asio::steady_timer resolveTimer_;
  std::variant<PlainStream, TlsStream> stream_;
  boost::beast::flat_buffer readBuffer_;
  std::deque<std::string> writeQueue_;
  bool writing_ = false;
  bool up_ = false;
  bool closing_ = false;  // Shutdown asked: close once the queue is empty
  bool closeStarted_ = false;
  bool done_ = false;     // nothing more will be started
};

}  // namespace sio
