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

#include "sio/client/Url.hpp"

namespace sio {

// Where a link failed.
enum class LinkStage { Resolve, Connect, Tls, Handshake, Session };

// How a link ended. The Manager reads only `message` (which names the step and the error) and
// `closedByPeer`; `stage` and `error` are there for a caller that needs to tell the steps apart.
struct LinkFailure {
  LinkStage stage = LinkStage::Session;
  boost::system::error_code error;
  std::string message;
  // The peer ended the session in an orderly way (close frame, end of stream, reset) rather than
  // through an error of ours or of the transport.
  bool closedByPeer = false;
};

// What a Link reports. Calls come from io_context handlers; after Shutdown or Abort none arrive.
class LinkListener {
 public:
  virtual void OnLinkUp() = 0;
  virtual void OnLinkFrame(std::string frame, bool binary) = 0;
  virtual void OnLinkDown(const LinkFailure& failure) = 0;

 protected:
  ~LinkListener() = default;
};

struct LinkSettings {
  Url url;
  std::string target;  // request target of the WebSocket handshake
  std::chrono::milliseconds connectTimeout{20000};  // resolve, then TCP connect
  std::chrono::milliseconds handshakeTimeout{20000};  // TLS handshake, WebSocket handshake, close handshake
  std::size_t readMessageMax = 16 * 1024 * 1024;
  bool verifyPeer = true;  // check the certificate names the host (the context checks the chain)
};

// One WebSocket connection attempt and, once up, its session: resolve, connect, TLS (for https),
// WebSocket handshake, then a read loop and a write queue. A Link carries frames and nothing
// else: Engine.IO and Socket.IO live in the Manager. It is shared by its own pending handlers,
// so a Manager can drop it at any moment; Shutdown or Abort end its work and its reports.
class Link : public std::enable_shared_from_this<Link> {
 public:
  // `tls` is required when settings.url.tls; the Link keeps it alive while it needs it.
  Link(boost::asio::io_context& io, std::shared_ptr<boost::asio::ssl::context> tls, LinkSettings settings);

  void Start(LinkListener* listener);
  // Queues a text frame, sent once the link is up; dropped after Shutdown, Abort or a failure.
  void Send(std::string frame);
  // Stops reporting, sends what is queued, then closes the WebSocket within the handshake deadline.
  void Shutdown();
  // Stops reporting and cancels everything at once.
  void Abort();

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
