/*
 * Sends one raw request to the local server and reads one response, as a chain of asynchronous
 * steps: connect, write, read, finish. Nothing moves until the test runs the io_context, so
 * callers poll Done() and look at Failed() before trusting the response. The steps share a State
 * that each pending handler keeps alive, so a probe may be destroyed in the middle of an exchange.
 */
#include "HttpProbe.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>

namespace sio::test {

namespace beast = boost::beast;

struct HttpProbe::State : std::enable_shared_from_this<HttpProbe::State> {
  explicit State(boost::asio::io_context& io) : stream(io) {}

  void Start(std::uint16_t port) {
    // Set once for the connect, the write and the read together, so a server that never answers
    // ends in a failure after 20 s.
    stream.expires_after(std::chrono::seconds(20));
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), port);
    stream.async_connect(endpoint, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->Finish(true);
      // The write does not copy the text; it stays valid because the handler holds the State that
      // owns it.
      boost::asio::async_write(self->stream, boost::asio::buffer(self->request),
                               [self](beast::error_code ec2, std::size_t) {
                                 if (ec2) return self->Finish(true);
                                 beast::http::async_read(self->stream, self->buffer, self->response,
                                                         [self](beast::error_code ec3, std::size_t) {
                                                           self->Finish(static_cast<bool>(ec3));
                                                         });
                               });
    });
  }

  // Every path ends here, with success or failure. A connection closed before a whole response was
  // read counts as a failure.
  void Finish(bool failure) {
    failed = failure;
    done = true;
    stream.close();
  }

  beast::tcp_stream stream;
  beast::flat_buffer buffer;
  std::string request;
  beast::http::response<beast::http::string_body> response;
  bool done = false;
  bool failed = false;
};

HttpProbe::HttpProbe(boost::asio::io_context& io, std::uint16_t port, std::string rawRequest)
    : state_(std::make_shared<State>(io)) {
  // The request must be in place before the chain starts, as the connect handler sends whatever is
  // stored here.
  state_->request = std::move(rawRequest);
  state_->Start(port);
}

bool HttpProbe::Done() const { return state_->done; }
bool HttpProbe::Failed() const { return state_->failed; }
const beast::http::response<beast::http::string_body>& HttpProbe::Response() const { return state_->response; }

// The target is inserted unescaped, query included. With upgrade set, the WebSocket handshake
// headers follow Host; the blank line that ends the headers is added either way.
std::string HttpProbe::Get(const std::string& target, bool upgrade) {
  std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (upgrade)
    request +=
        "Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  return request + "\r\n";
}

}  // namespace sio::test
