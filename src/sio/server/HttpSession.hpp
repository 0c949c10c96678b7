#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "sio/server/ClientAddress.hpp"
#include "sio/server/Connection.hpp"
#include "sio/server/HandshakeCheck.hpp"
#include "sio/server/RandomId.hpp"
#include "sio/server/StreamKind.hpp"
#include "sio/server/WebSocketTransport.hpp"

namespace sio::srv {

// One accepted connection until it upgrades to WebSocket: the TLS handshake when the listener
// has TLS, then HTTP/1.1 requests one at a time (keep-alive), each read and each answer with its
// deadline. A request on the Engine.IO path is checked and either refused with the official
// error or handed, stream and all, to a WebSocketTransport; anything else goes to the
// application's HTTP handler (on the application's thread; the answer comes back to this
// connection's executor). Malformed requests and oversized headers drop the connection; a body over
// the limit is answered 413. An upgrade needs a well-formed Sec-WebSocket-Key (else 400) and a place
// under the connection caps (else 503), counted by the client's address.
template <class Stream>
class HttpSession : public Connection, public std::enable_shared_from_this<HttpSession<Stream>> {
 public:
  // The base is built before the members, so the executor is read from the stream before stream_
  // takes it over.
  HttpSession(std::shared_ptr<Hub> hub, Stream&& stream, std::string remoteAddress)
      : Connection(std::move(hub), stream.get_executor()),
        stream_(std::move(stream)),
        remoteAddress_(std::move(remoteAddress)) {}

  void Run() {
    // Done here and not in the constructor, where weak_from_this() is still empty. The hub's
    // reference is weak and does not prolong the session.
    Track(this->weak_from_this());
    if constexpr (kIsTls<Stream>) {
      boost::beast::get_lowest_layer(stream_).expires_after(hub_->options.httpTimeout);
      stream_.async_handshake(boost::asio::ssl::stream_base::server,
                              boost::beast::bind_front_handler(&HttpSession::OnHandshake, this->shared_from_this()));
    } else {
      DoRead();
    }
  }

  void Shutdown() override { boost::beast::get_lowest_layer(stream_).close(); }
  // The TCP connection's place under the connection caps, kept for its life (upgraded too).
  void Hold(std::unique_ptr<ConnectionCaps::Slot> slot) { connectionSlot_ = std::move(slot); }

 private:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;
  using Response = boost::beast::http::response<boost::beast::http::string_body>;

  void OnHandshake(boost::beast::error_code ec) {
    if (ec) return;  // not TLS, or too slow: dropped
    DoRead();
  }

  void DoRead() {
    // A parser serves a single message, so each request gets a fresh one. buffer_ is kept, as it
    // may already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(16 * 1024);
    parser_->body_limit(hub_->options.maxHttpBody);
    // One deadline for the header, the body and the idle wait before a keep-alive request.
    boost::beast::get_lowest_layer(stream_).expires_after(hub_->options.httpTimeout);
    boost::beast::http::async_read(stream_, buffer_, *parser_,
                                   boost::beast::bind_front_handler(&HttpSession::OnRead, this->shared_from_this()));
  }

  void OnRead(boost::beast::error_code ec, std::size_t) {
    if (ec == boost::beast::http::error::end_of_stream) {
      DoClose();
      return;
    }
    if (ec == boost::beast::http::error::body_limit && !hub_->stopped) {
      // A body too large to take, after well-formed headers: the peer hears why, not a reset.
      TooLarge();
      return;
    }
    if (ec || hub_->stopped) return;  // timeout, reset, malformed: dropped
    Request request = parser_->release();
    parser_.reset();
    Handle(std::move(request));
  }

  void Handle(Request request) {
    namespace http = boost::beast::http;
    const std::string_view target(request.target().data(), request.target().size());
    const std::size_t mark = target.find('?');
    const std::string_view path = target.substr(0, mark);
    const std::string_view query = mark == std::string_view::npos ? std::string_view{} : target.substr(mark + 1);

    if (IsEnginePath(path)) {
      const bool upgrade = boost::beast::websocket::is_upgrade(request);
      auto refusal = CheckHandshake(std::string_view(request.method_string().data(), request.method_string().size()),
                                    upgrade, query);
      std::optional<std::string> sid;
      if (!refusal && !(sid = RandomId())) refusal = HandshakeRefusal{3, "Bad request"};
      if (refusal) {
        Respond(request, http::status::bad_request, "application/json", RefusalBody(*refusal), upgrade);
        return;
      }
      const auto key = request[http::field::sec_websocket_key];
      if (!IsWebSocketKey(std::string_view(key.data(), key.size()))) {
        Respond(request, http::status::bad_request, "text/plain; charset=utf-8",
                "Missing or invalid Sec-WebSocket-Key header", true);
        return;
      }
      std::string client = ClientAddress(remoteAddress_, ForwardedFor(request), hub_->options.trustedProxies);
      auto slot = hub_->caps.Admit(client, [this](const std::string& line) { hub_->Log(line); });
      if (!slot) {
        Respond(request, http::status::service_unavailable, "text/plain; charset=utf-8", "Service Unavailable", true);
        return;
      }
      auto transport = std::make_shared<WebSocketTransport<Stream>>(hub_, std::move(stream_), std::move(client));
      transport->Hold(std::move(slot));
      transport->Hold(std::move(connectionSlot_));
      transport->Run(std::move(request), std::move(*sid));
      return;
    }

    Server::Request mine;
    mine.method = std::string(request.method_string());
    mine.target = std::string(target);
    mine.path = std::string(path);
    mine.query = std::string(query);
    for (const auto& field : request) {
      std::string name(field.name_string());
      for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      mine.headers.emplace_back(std::move(name), std::string(field.value()));
    }
    mine.body = std::move(request.body());
    // The request is kept for its version and keep-alive.
    auto kept = std::make_shared<Request>(std::move(request));
    hub_->ToApp([self = this->shared_from_this(), kept, mine = std::move(mine)] { self->Serve(kept, mine); });
  }

  // On the application's thread.
  void Serve(const std::shared_ptr<Request>& kept, const Server::Request& mine) {
    // Brings an answer back to the connection's executor, the only place the stream may be
    // touched. Its `self` keeps the session alive for as long as the application holds on to the
    // answer.
    auto answerHere = [self = this->shared_from_this(), kept](Server::Response answer) {
      self->hub_->ToIo(self->Executor(), [self, kept, answer = std::move(answer)]() mutable {
        self->Answer(*kept, std::move(answer));
      });
    };
    // Copies, so the callable being run survives even if the hub's callbacks are emptied during
    // the call.
    auto asyncHandler = hub_->onHttpAsync;
    auto handler = hub_->onHttp;
    if (hub_->stopped || (!handler && !asyncHandler)) {
      answerHere({404, "text/plain; charset=utf-8", "Not Found"});
      return;
    }
    // Takes precedence over onHttp when both are set.
    if (asyncHandler) {
      // The answer comes when the application gives it.
      auto once = std::make_shared<bool>(false);
      // Copies of `respond` share the flag, so only the first answer counts; a second would start
      // another write on the same stream. The flag is a plain bool: call them all on one thread.
      Server::Respond respond = [answerHere, once](Server::Response late) {
        if (*once) return;
        *once = true;
        answerHere(std::move(late));
      };
      bool handled = false;
      hub_->Guarded("HTTP handler", [&] {
        asyncHandler(mine, respond);
        handled = true;
      });
      // The handler threw. If it had answered before that, the flag turns this into a no-op.
      if (!handled) respond({500, "text/plain; charset=utf-8", "Internal Server Error"});
      return;
    }
    Server::Response answer;
    bool answered = false;
    hub_->Guarded("HTTP handler", [&] {
      answer = handler(mine);
      answered = true;
    });
    if (!answered) answer = {500, "text/plain; charset=utf-8", "Internal Server Error"};
    answerHere(std::move(answer));
  }

  // Every X-Forwarded-For of the request, in order, as one list.
  static std::string ForwardedFor(const Request& request) {
    std::string list;
    for (const auto& field : request) {
      if (!boost::beast::iequals(field.name_string(), "x-forwarded-for")) continue;
      if (!list.empty()) list += ',';
      list.append(field.value().data(), field.value().size());
    }
    return list;
  }

  // A body past the limit: 413, then the connection is closed.
  void TooLarge() {
    Request answerTo;
    answerTo.version(parser_ && parser_->get().version() == 10 ? 10 : 11);
    parser_.reset();
    drainOnClose_ = true;
    Respond(answerTo, boost::beast::http::status::payload_too_large, "text/plain; charset=utf-8", "Payload Too Large",
            true);
  }

  void Answer(const Request& request, Server::Response answer) {
    namespace http = boost::beast::http;
    if (answer.status < 100 || answer.status > 999) answer.status = 500;
    Respond(request, static_cast<http::status>(answer.status), answer.contentType, std::move(answer.body), false,
            answer.headers);
  }

  bool IsEnginePath(std::string_view path) const {
    // Like the official server: anything under the path, which always ends in '/'.
    std::string_view mount = hub_->options.path;
    // "/socket.io/" becomes "/socket.io", which matches itself and "/socket.io/x" but not
    // "/socket.iox". A mount of "/" becomes empty and matches every path that starts with '/'.
    if (!mount.empty() && mount.back() == '/') mount.remove_suffix(1);
    return path == mount || (path.size() > mount.size() && path.substr(0, mount.size()) == mount &&
                             path[mount.size()] == '/');
  }

  void Respond(const Request& request, boost::beast::http::status status, std::string_view contentType,
               std::string body, bool close, const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    namespace http = boost::beast::http;
    auto response = std::make_shared<Response>(status, request.version());
    response->set(http::field::content_type, boost::beast::string_view(contentType.data(), contentType.size()));
    for (const auto& [name, value] : headers) response->set(name, value);
    response->keep_alive(request.keep_alive() && !close);
    response->body() = std::move(body);
    response->prepare_payload();
    boost::beast::get_lowest_layer(stream_).expires_after(hub_->options.httpTimeout);
    http::async_write(stream_, *response,
                      [self = this->shared_from_this(), response](boost::beast::error_code ec, std::size_t) {
                        if (ec) return;
                        if (response->need_eof()) {
                          self->DoClose();
                        } else {
                          self->DoRead();
                        }
                      });
  }

  void DoClose() {
    if constexpr (kIsTls<Stream>) {
      boost::beast::get_lowest_layer(stream_).expires_after(hub_->options.closeTimeout);
      stream_.async_shutdown([self = this->shared_from_this()](boost::beast::error_code) {
        boost::beast::get_lowest_layer(self->stream_).close();
      });
    } else {
      boost::beast::error_code ignored;
      stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
      if (!drainOnClose_) return;
      // The rest of a refused body is read and dropped until the peer closes or the close
      // deadline passes: closing with unread bytes would reset the connection, and the reset can
      // destroy the answer before the peer reads it.
      stream_.expires_after(hub_->options.closeTimeout);
      Discard();
    }
  }

  void Discard() {
    buffer_.clear();
    stream_.async_read_some(buffer_.prepare(4096), [self = this->shared_from_this()](boost::beast::error_code ec, std::size_t) {
      if (!ec) self->Discard();
    });
  }

  Stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::string remoteAddress_;
  bool drainOnClose_ = false;
  std::unique_ptr<ConnectionCaps::Slot> connectionSlot_;
};

}  // namespace sio::srv
