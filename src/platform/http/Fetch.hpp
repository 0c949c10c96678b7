#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include "platform/http/HttpClient.hpp"
#include "platform/http/Url.hpp"

namespace http {

// One GET: resolve, connect, TLS handshake (https), write the request, read the header, then the
// body, with a single deadline over all of it. Internal to the HTTP client; callers use Get or
// GetAsync. Shared by its own pending handlers; Finish runs once and reports once.
class Fetch : public std::enable_shared_from_this<Fetch> {
 public:
  Fetch(boost::asio::io_context& io, Url url, std::chrono::milliseconds timeout, GetOptions options,
        std::function<void(Response)> done);

  void Start();
  void Cancel();

 private:
  using PlainStream = boost::beast::tcp_stream;
  using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

  void OnResolve(boost::system::error_code ec, boost::asio::ip::tcp::resolver::results_type results);
  void OnConnect(boost::system::error_code ec);
  void OnTlsHandshake(boost::system::error_code ec);
  void OnWrite(boost::system::error_code ec, std::size_t bytes);
  void OnReadHeader(boost::system::error_code ec, std::size_t bytes);
  void OnRead(boost::system::error_code ec, std::size_t bytes);
  void Fail(const char* step, boost::system::error_code ec);
  void Finish(Response response);
  boost::beast::tcp_stream& Tcp();

  Url url_;
  std::chrono::milliseconds timeout_;
  GetOptions options_;
  std::function<void(Response)> done_;
  boost::asio::ip::tcp::resolver resolver_;
  boost::asio::steady_timer deadline_;
  std::optional<boost::asio::ssl::context> tls_;
  std::optional<std::variant<PlainStream, TlsStream>> stream_;
  boost::beast::http::request<boost::beast::http::empty_body> request_;
  boost::beast::flat_buffer buffer_;
  boost::beast::http::response_parser<boost::beast::http::string_body> parser_;
  boost::system::error_code setupError_;
  bool finished_ = false;
};

}  // namespace http
