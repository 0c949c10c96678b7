#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <boost/asio/steady_timer.hpp>

#include "platform/http/HttpClient.hpp"
#include "platform/http/Url.hpp"

namespace http {

// One GET in the browser build, by the page's fetch: the same contract as the desktop's Fetch
// (one deadline over the whole request, one report, never from inside Get), with the browser's own
// rules on top (it follows redirects, and another origin answers only where it allows it). The
// page's answer is posted onto the io_context, so `done` runs in a frame's network phase.
class Fetch : public std::enable_shared_from_this<Fetch> {
 public:
  Fetch(boost::asio::io_context& io, Url url, std::chrono::milliseconds timeout, GetOptions options,
        std::function<void(Response)> done);
  ~Fetch();

  void Start();
  void Cancel();
  boost::asio::io_context& Io() { return io_; }
  // From the page: 0 an answer (status and body), 1 a network error (error).
  void OnAnswer(int kind, int status, std::string body, std::string error);

 private:
  void Finish(Response response);

  boost::asio::io_context& io_;
  Url url_;
  std::chrono::milliseconds timeout_;
  GetOptions options_;
  std::function<void(Response)> done_;
  boost::asio::steady_timer deadline_;
  int id_ = 0;
  bool finished_ = false;
};

}  // namespace http
