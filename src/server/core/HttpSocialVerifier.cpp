/*
 * Asks an outside HTTP service whether a social sign-in is genuine and reports yes or no through a
 * callback. Verify builds the request and starts a chain of asynchronous steps: resolve, connect,
 * write, read. A shared Check, captured by each step, carries the state of one verification, so
 * several can run at once. A failed step ends in Finish(false), and a full answer goes through
 * OnRead to VerifierAccepts.
 */
#include "server/core/HttpSocialVerifier.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

namespace server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

// One verification in flight: keeps its own stream and buffers alive until it ends.
struct Check : std::enable_shared_from_this<Check> {
  Check(boost::asio::io_context& io, std::string socialId, std::function<void(bool)> onDone)
      : resolver(io), stream(io), id(std::move(socialId)), done(std::move(onDone)) {}

  // Reports the result once: a second call finds `done` empty and returns. The callback is moved
  // out and `done` set to null first, because a moved-from std::function need not be empty.
  // Shutdown errors are ignored, as the socket may never have connected.
  void Finish(bool good) {
    if (!done) return;
    auto call = std::move(done);
    done = nullptr;
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    call(good);
  }

  // Parsing runs with exceptions off, so a malformed body becomes a discarded value, which is no
  // object and is refused.
  void OnRead(beast::error_code ec) {
    if (ec || response.result() != http::status::ok) return Finish(false);
    Finish(VerifierAccepts(nlohmann::json::parse(response.body(), nullptr, false), id));
  }

  tcp::resolver resolver;
  beast::tcp_stream stream;
  // The request must stay in place until the write ends, the response and buffer until the read
  // does.
  http::request<http::string_body> request;
  http::response<http::string_body> response;
  beast::flat_buffer buffer;
  std::string id;
  std::function<void(bool)> done;
};

}  // namespace

bool VerifierAccepts(const nlohmann::json& body, const std::string& socialId) {
  // Only a literal true and a string id: a verifier that answers "true", 1 or null refuses.
  if (!body.is_object()) return false;
  const auto valid = body.find("valid");
  const auto id = body.find("id");
  // The order matters: each iterator is checked against end() before use, and is_string() comes
  // before get_ref, which throws on another type. With "id": 7 the test stops at is_string().
  return valid != body.end() && valid->is_boolean() && valid->get<bool>() && id != body.end() && id->is_string() &&
         id->get_ref<const std::string&>() == socialId;
}

std::optional<base::Url> ParseVerifierUrl(std::string_view url) {
  // Verify talks over a bare TCP stream with no TLS layer, so https is switched off here.
  return base::ParseUrl(url, base::UrlRules{.https = false, .webSocket = false, .query = true});
}

HttpSocialVerifier::HttpSocialVerifier(boost::asio::io_context& io, base::Url url, std::chrono::milliseconds timeout)
    : io_(io), url_(std::move(url)), timeout_(timeout) {}

void HttpSocialVerifier::Verify(const std::string& socialId, const std::string& accessToken,
                                std::function<void(bool)> done) {
  // The handlers capture `check` and not `this`, so they never touch the verifier's own members.
  auto check = std::make_shared<Check>(io_, socialId, std::move(done));
  check->request = {http::verb::post, url_.target, 11};
  check->request.set(http::field::host, url_.host);
  check->request.set(http::field::content_type, "application/json");
  check->request.body() = nlohmann::json{{"id", socialId}, {"accessToken", accessToken}}.dump();
  // Sets Content-Length from the body, so it has to follow the line that fills it.
  check->request.prepare_payload();
  // Set once and not renewed: connect, write and read share one time budget counted from here.
  check->stream.expires_after(timeout_);
  check->resolver.async_resolve(url_.host, url_.port, [check](beast::error_code ec, tcp::resolver::results_type found) {
    if (ec) return check->Finish(false);
    check->stream.async_connect(found, [check](beast::error_code connectError, const tcp::endpoint&) {
      if (connectError) return check->Finish(false);
      http::async_write(check->stream, check->request, [check](beast::error_code writeError, std::size_t) {
        if (writeError) return check->Finish(false);
        http::async_read(check->stream, check->buffer, check->response,
                         [check](beast::error_code readError, std::size_t) { check->OnRead(readError); });
      });
    });
  });
}

}  // namespace server
