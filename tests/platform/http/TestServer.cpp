/*
 * Accepts connections on a loopback port and answers one request on each, over plain TCP or TLS.
 * The accept handler counts the socket, hands it to a Connection and accepts again; the Connection
 * performs the handshake if there is one, reads the request, picks a response by target and writes
 * it. All of it is asynchronous and advances only while the io_context passed in is run.
 */
#include "TestServer.hpp"

#include <type_traits>

#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace http::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
using boost::system::error_code;

namespace {

// Nothing else owns a Connection: each pending handler holds a shared pointer to it, so it lives
// as long as an operation is outstanding, and the socket closes with it.
template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
 public:
  template <class... A>
  explicit Connection(A&&... a) : stream_(std::forward<A>(a)...) {}

  void Start() {
    // Has to be decided at compile time, since a plain socket has no async_handshake and the other
    // branch would not compile for it.
    if constexpr (std::is_same_v<Stream, asio::ip::tcp::socket>) {
      Run();
    } else {
      stream_.async_handshake(asio::ssl::stream_base::server, [self = this->shared_from_this()](error_code ec) {
        if (!ec) self->Run();
      });
    }
  }

 private:
  void Run() {
    beast::http::async_read(stream_, buffer_, request_,
                            [self = this->shared_from_this()](error_code ec, std::size_t) {
                              if (!ec) self->Answer();
                            });
  }

  void Answer() {
    const std::string target(request_.target());
    if (target == "/silent") {
      // Hold the connection open without answering; it dies with the io_context.
      stream_.async_read_some(asio::buffer(scratch_), [self = this->shared_from_this()](error_code, std::size_t) {});
      return;
    }
    response_.version(11);
    // Only one request is read per connection, so the client must not expect to reuse it.
    response_.set(beast::http::field::connection, "close");
    if (target == "/ok") {
      response_.result(200);
      response_.body() = "hello \xc3\xa9";
    } else if (target == "/big") {
      response_.result(200);
      response_.body() = std::string(64 * 1024, 'b');
    } else if (target == "/moved") {
      response_.result(302);
      response_.set(beast::http::field::location, "/ok");
    } else {
      response_.result(404);
      response_.body() = "not here";
    }
    // Sets Content-Length from the body, so it has to follow the branches that fill the body in.
    response_.prepare_payload();
    beast::http::async_write(stream_, response_, [self = this->shared_from_this()](error_code, std::size_t) {
      error_code ignored;
      // Ends the sending side only after the whole response is written. An error here, as when the
      // client has already gone, makes no difference.
      beast::get_lowest_layer(self->stream_).shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    });
  }

  Stream stream_;
  beast::flat_buffer buffer_;
  beast::http::request<beast::http::empty_body> request_;
  beast::http::response<beast::http::string_body> response_;
  char scratch_[64];
};

}  // namespace

TestServer::TestServer(asio::io_context& io, asio::ssl::context* tls)
    : tls_(tls), acceptor_(io, {asio::ip::make_address("127.0.0.1"), 0}) {
  // The acceptor was bound to port 0, so the real port is known only after the bind.
  port_ = acceptor_.local_endpoint().port();
  Accept();
}

std::string TestServer::Url(const std::string& target, const char* host) const {
  return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_) + target;
}

void TestServer::Accept() {
  acceptor_.async_accept([this, accepted = accepted_](error_code ec, asio::ip::tcp::socket socket) {
    // Destroying the server closes the acceptor and ends the pending accept with an error;
    // returning here keeps the handler from using a server that is gone.
    if (ec) return;
    ++*accepted;
    if (tls_)
      std::make_shared<Connection<asio::ssl::stream<asio::ip::tcp::socket>>>(std::move(socket), *tls_)->Start();
    else
      std::make_shared<Connection<asio::ip::tcp::socket>>(std::move(socket))->Start();
    Accept();
  });
}

}  // namespace http::test
