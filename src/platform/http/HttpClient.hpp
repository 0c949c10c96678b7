#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/routine/Pending.hpp"
#include "platform/http/Response.hpp"

namespace boost::asio {
class io_context;
}

namespace http {

struct GetOptions {
  bool tlsVerify = true;  // verify the server against the system CAs (or caFile) and its name
  std::string caFile;     // PEM file of trusted CAs instead of the system ones
  std::size_t maxBody = 8 * 1024 * 1024;  // a larger body is a NetworkError
};

class Fetch;

// A GET in flight. Dropping the handle does not stop the request; Cancel() does, and then the
// callback is not called.
class Request {
 public:
  Request() = default;
  explicit Request(std::weak_ptr<Fetch> fetch) : fetch_(std::move(fetch)) {}
  void Cancel();

 private:
  std::weak_ptr<Fetch> fetch_;
};

// Plain HTTP/1.1 GETs over http or https for the game's small requests (configuration, news,
// store receipts). Not a browser: no redirects, no cookies, no keep-alive, no compression.
// `timeout` covers the whole request, from resolve to the last body byte. `done` runs on the
// io_context's thread (from poll()/run()), never inside Get; the io_context must outlive the request.
Request Get(boost::asio::io_context& io, const std::string& url, std::chrono::milliseconds timeout,
            std::function<void(Response)> done, GetOptions options = {});

// The same, for timed routines: `co_await` the Pending. Completing after the awaiting routine or
// the engine is gone is harmless. An overload rather than a default argument: g++ 12 mishandles a
// default-argument temporary inside a co_await expression.
engine::Pending<Response> GetAsync(boost::asio::io_context& io, const std::string& url,
                                   std::chrono::milliseconds timeout, GetOptions options);
engine::Pending<Response> GetAsync(boost::asio::io_context& io, const std::string& url,
                                   std::chrono::milliseconds timeout);

}  // namespace http
