/*
 * Starts GETs on whichever Fetch the build selects, the browser's or the desktop's. Get parses the
 * URL, creates and starts the Fetch, and returns a handle with a weak reference; GetAsync wraps
 * Get and turns its callback into the completion of a Pending.
 */
#include "platform/http/HttpClient.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#if defined(__EMSCRIPTEN__)
#include "platform/http/BrowserFetch.hpp"
#else
#include "platform/http/Fetch.hpp"
#endif
#include "platform/http/Url.hpp"

namespace http {

void Request::Cancel() {
  if (auto fetch = fetch_.lock()) fetch->Cancel();
}

Request Get(boost::asio::io_context& io, const std::string& url, std::chrono::milliseconds timeout,
            std::function<void(Response)> done, GetOptions options) {
  std::optional<Url> parsed = ParseUrl(url);
  if (!parsed) {
    // Posted rather than called, so even a bad URL reports only after Get has returned.
    boost::asio::post(io, [done = std::move(done), url] {
      if (done) done(Response{Outcome::NetworkError, 0, {}, "invalid URL '" + url + "'"});
    });
    return Request{};
  }
  auto fetch = std::make_shared<Fetch>(io, std::move(*parsed), timeout, std::move(options), std::move(done));
  fetch->Start();
  return Request(fetch);
}

engine::Pending<Response> GetAsync(boost::asio::io_context& io, const std::string& url,
                                   std::chrono::milliseconds timeout, GetOptions options) {
  engine::Pending<Response> pending;
  // The returned Request is dropped, which leaves the GET running, so a GetAsync caller has no
  // handle to cancel.
  Get(io, url, timeout, [pending](Response response) { pending.Complete(std::move(response)); }, std::move(options));
  return pending;
}

engine::Pending<Response> GetAsync(boost::asio::io_context& io, const std::string& url,
                                   std::chrono::milliseconds timeout) {
  return GetAsync(io, url, timeout, GetOptions{});
}

}  // namespace http
