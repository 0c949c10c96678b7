/*
 * Runs a GET through two functions of the page, sosh_fetch and sosh_abort, and matches the answer
 * to its Fetch by an integer id. Start registers the id, arms the deadline and calls the page;
 * sosh_fetch_done looks the id up and posts to OnAnswer. Answer and timeout both end in Finish,
 * where finished_ lets only the first one report.
 */
#include "platform/http/BrowserFetch.hpp"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>

#include <boost/asio/post.hpp>

namespace http {
namespace {

extern "C" void sosh_fetch(int id, const char* url);
extern "C" void sosh_abort(int id);

// Weak pointers, so being listed here does not keep a Fetch alive.
std::map<int, std::weak_ptr<Fetch>>& InFlight() {
  static std::map<int, std::weak_ptr<Fetch>> fetches;
  return fetches;
}

int nextId = 1;

}  // namespace

Fetch::Fetch(boost::asio::io_context& io, Url url, std::chrono::milliseconds timeout, GetOptions options,
             std::function<void(Response)> done)
    : io_(io), url_(std::move(url)), timeout_(timeout), options_(std::move(options)), done_(std::move(done)), deadline_(io) {}

Fetch::~Fetch() {
  if (id_ != 0) InFlight().erase(id_);
}

void Fetch::Start() {
  id_ = nextId++;
  InFlight()[id_] = weak_from_this();
  deadline_.expires_after(timeout_);
  deadline_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
    // A cancelled timer arrives with an error; finished_ also covers a timer that had expired
    // before the cancel reached it.
    if (ec || self->finished_) return;
    sosh_abort(self->id_);
    self->Finish(Response{Outcome::Timeout, 0, {}, "no answer within " + std::to_string(self->timeout_.count()) + " ms"});
  });
  const std::string url = std::string(url_.tls ? "https://" : "http://") + url_.HostHeader() + url_.target;
  sosh_fetch(id_, url.c_str());
}

void Fetch::Cancel() {
  if (finished_) return;
  finished_ = true;
  done_ = nullptr;
  deadline_.cancel();
  sosh_abort(id_);
}

void Fetch::OnAnswer(int kind, int status, std::string body, std::string error) {
  if (finished_) return;
  if (kind != 0) return Finish(Response{Outcome::NetworkError, 0, {}, "fetch: " + error});
  if (body.size() > options_.maxBody)
    return Finish(Response{Outcome::NetworkError, status, {}, "the body is larger than " + std::to_string(options_.maxBody) + " bytes"});
  // A 404 keeps its body and becomes HttpStatus, while 399 still counts as Success.
  Finish(Response{status >= 400 ? Outcome::HttpStatus : Outcome::Success, status, std::move(body), {}});
}

void Fetch::Finish(Response response) {
  if (finished_) return;
  finished_ = true;
  deadline_.cancel();
  InFlight().erase(id_);
  if (auto done = std::move(done_)) done(std::move(response));
}

}  // namespace http

// The page's answer: posted onto the request's io_context, so it runs in a frame.
extern "C" EMSCRIPTEN_KEEPALIVE void sosh_fetch_done(int id, int kind, int status, char* body, int length, char* error) {
  std::string text = body ? std::string(body, static_cast<std::size_t>(length)) : std::string();
  std::string why = error ? std::string(error) : std::string();
  // Both buffers are copied and freed before the lookup, so an answer to a forgotten id does not
  // leak them.
  std::free(body);
  std::free(error);
  auto it = http::InFlight().find(id);
  if (it == http::InFlight().end()) return;
  auto fetch = it->second.lock();
  if (!fetch) return;
  boost::asio::post(fetch->Io(), [fetch, kind, status, text = std::move(text), why = std::move(why)]() mutable {
    fetch->OnAnswer(kind, status, std::move(text), std::move(why));
  });
}
