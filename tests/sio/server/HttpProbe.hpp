#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/beast/http.hpp>

namespace sio::test {

// One HTTP request written byte for byte (so a test can send upgrade headers, odd methods or
// bad queries) and its response, on the test's io_context.
class HttpProbe {
 public:
  HttpProbe(boost::asio::io_context& io, std::uint16_t port, std::string rawRequest);

  bool Done() const;
  bool Failed() const;
  const boost::beast::http::response<boost::beast::http::string_body>& Response() const;

  static std::string Get(const std::string& target, bool upgrade = false);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace sio::test
