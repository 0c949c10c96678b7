#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

namespace http::test {

// A tiny HTTP/1.1 server on 127.0.0.1 and an ephemeral port, run by the test's own io_context.
// Answers by target:
//   /ok        200 with the body "hello \u00e9"
//   /missing   404 with the body "not here"
//   /moved     302 to /ok (not followed by the client)
//   /big       200 with a 64 KiB body
//   /silent    reads the request and never answers
// With a TLS context it speaks https. Not a real server: one request per connection.
class TestServer {
 public:
  explicit TestServer(boost::asio::io_context& io, boost::asio::ssl::context* tls = nullptr);
  std::uint16_t Port() const { return port_; }
  std::string Url(const std::string& target, const char* host = "127.0.0.1") const;
  int Accepted() const { return *accepted_; }

 private:
  void Accept();

  boost::asio::ssl::context* tls_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::uint16_t port_ = 0;
  std::shared_ptr<int> accepted_ = std::make_shared<int>(0);
};

}  // namespace http::test
