/*
 * Carries one WebSocket connection from name lookup to close as a chain of asynchronous steps:
 * each connection step's handler stops if done_ is set, passes an error to Fail, or starts the
 * next step. A plain connection skips the TLS handshake but shares the step after it. Once the
 * link is up, a read is kept pending and writeQueue_ goes out one frame at a time. Pending
 * handlers own the Link through shared_from_this, so a shared_ptr must hold it before Start.
 */
#include "sio/client/Link.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>

namespace sio {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using boost::system::error_code;

namespace {

// Besides a close frame, this accepts the errors seen when the peer simply goes away, including a
// TLS stream cut short without its closing alert.
bool IsOrderlyEnd(const error_code& ec) {
  return ec == websocket::error::closed || ec == asio::error::eof || ec == asio::error::connection_reset ||
         ec == asio::error::broken_pipe || ec == asio::ssl::error::stream_truncated;
}

}  // namespace

// The index follows the variant's declared order: 0 is the plain stream, 1 the TLS one.
std::variant<Link::PlainStream, Link::TlsStream> Link::MakeStream(asio::io_context& io, asio::ssl::context* tls) {
  if (tls) return std::variant<PlainStream, TlsStream>(std::in_place_index<1>, io, *tls);
  return std::variant<PlainStream, TlsStream>(std::in_place_index<0>, io);
}

// Members initialize in declaration order: tls_ comes first, so url.tls is read before settings is
// moved away, and stream_ comes after the context it refers to. Destruction runs in reverse, so
// the context outlives the stream.
Link::Link(asio::io_context& io, std::shared_ptr<asio::ssl::context> tls, LinkSettings settings)
    : tls_(settings.url.tls ? std::move(tls) : nullptr),
      settings_(std::move(settings)),
      resolver_(io),
      resolveTimer_(io),
      stream_(MakeStream(io, tls_.get())) {}

beast::tcp_stream& Link::Tcp() {
  return Visit([](auto& ws) -> beast::tcp_stream& { return beast::get_lowest_layer(ws); });
}

void Link::Start(LinkListener* listener) {
  listener_ = listener;
  // The resolver has no deadline of its own: a timer cancels it.
  resolveTimer_.expires_after(settings_.connectTimeout);
  resolveTimer_.async_wait([self = shared_from_this()](error_code ec) {
    // A cancelled wait arrives here with ec set; only a real expiry fails the link.
    if (ec || self->done_) return;
    self->Fail(LinkStage::Resolve, beast::error::timeout, "resolve");
  });
  resolver_.async_resolve(settings_.url.host, settings_.url.port,
                          [self = shared_from_this()](error_code ec, asio::ip::tcp::resolver::results_type results) {
                            self->OnResolve(ec, std::move(results));
                          });
}

void Link::OnResolve(error_code ec, asio::ip::tcp::resolver::results_type results) {
  if (done_) return;
  resolveTimer_.cancel();
  if (ec) return Fail(LinkStage::Resolve, ec, "resolve");
  // Resolve and connect each get the full connectTimeout, so with the default 20 s they may take
  // 40 s together.
  Tcp().expires_after(settings_.connectTimeout);
  Tcp().async_connect(results, [self = shared_from_this()](error_code error, const asio::ip::tcp::endpoint&) {
    self->OnConnect(error);
  });
}

void Link::OnConnect(error_code ec) {
  if (done_) return;
  if (ec) return Fail(LinkStage::Connect, ec, "connect");
  // Best effort (a failure only costs latency): small frames must not wait to be batched.
  Tcp().socket().set_option(asio::ip::tcp::no_delay(true), ec);
  if (auto* tls = std::get_if<TlsStream>(&stream_)) {
    auto& ssl = tls->next_layer();
    error_code addressError;
    asio::ip::make_address(settings_.url.host, addressError);
    // SNI takes host names only, never address literals.
    if (addressError && !SSL_set_tlsext_host_name(ssl.native_handle(), settings_.url.host.c_str()))
      return Fail(LinkStage::Tls, error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()),
                  "TLS server name");
    // The callback runs during the handshake, so it must be set before async_handshake.
    if (settings_.verifyPeer) ssl.set_verify_callback(asio::ssl::host_name_verification(settings_.url.host));
    Tcp().expires_after(settings_.handshakeTimeout);
    ssl.async_handshake(asio::ssl::stream_base::client,
                        [self = shared_from_this()](error_code error) { self->OnTlsHandshake(error); });
    return;
  }
  OnTlsHandshake({});
}

void Link::OnTlsHandshake(error_code ec) {
  if (done_) return;
  if (ec) return Fail(LinkStage::Tls, ec, "TLS handshake");
  // From here the WebSocket layer keeps the deadlines; the TCP stream must not.
  Tcp().expires_never();
  Visit([this](auto& ws) {
    // There is no idle timeout and no WebSocket ping: a silent session is not ended here but by
    // the ping timer in ManagerImpl.
    ws.set_option(websocket::stream_base::timeout{settings_.handshakeTimeout, websocket::stream_base::none(), false});
    ws.set_option(websocket::stream_base::decorator(
        [](websocket::request_type& req) { req.set(beast::http::field::user_agent, "sio-cpp"); }));
    ws.read_message_max(settings_.readMessageMax);
    ws.async_handshake(settings_.url.HostHeader(), settings_.target,
                       [self = shared_from_this()](error_code error) { self->OnHandshake(error); });
  });
}

void Link::OnHandshake(error_code ec) {
  if (done_) return;
  if (ec) return Fail(LinkStage::Handshake, ec, "WebSocket handshake");
  // Write does nothing until up_ is set. Frames queued during connecting start to go out here,
  // before the listener hears that the link is up.
  up_ = true;
  Read();
  Write();
  if (listener_) listener_->OnLinkUp();
}

void Link::Read() {
  Visit([this](auto& ws) {
    ws.async_read(readBuffer_, [self = shared_from_this()](error_code ec, std::size_t bytes) { self->OnRead(ec, bytes); });
  });
}

void Link::OnRead(error_code ec, std::size_t) {
  if (done_) return;
  if (ec) return Fail(LinkStage::Session, ec, "read");
  std::string frame = beast::buffers_to_string(readBuffer_.data());
  // A read appends to the buffer, so without this the next frame would arrive with this one in
  // front of it.
  readBuffer_.consume(readBuffer_.size());
  // got_text describes the current message, so it is asked before the next read starts.
  const bool binary = Visit([](auto& ws) { return !ws.got_text(); });
  // Keep reading before reporting: the listener may shut us down, and a pending read is what
  // receives the peer's close frame.
  Read();
  if (listener_) listener_->OnLinkFrame(std::move(frame), binary);
}

void Link::Send(std::string frame) {
  if (done_ || closing_) return;
  writeQueue_.push_back(std::move(frame));
  Write();
}

void Link::Write() {
  if (done_ || !up_ || writing_) return;
  if (writeQueue_.empty()) {
    if (closing_) CloseGracefully();
    return;
  }
  // Only one write may be pending on the stream. asio::buffer does not copy, so the frame stays at
  // the front of the queue until OnWrite pops it; appending to a deque leaves that element in
  // place.
  writing_ = true;
  Visit([this](auto& ws) {
    ws.text(true);
    ws.async_write(asio::buffer(writeQueue_.front()),
                   [self = shared_from_this()](error_code ec, std::size_t bytes) { self->OnWrite(ec, bytes); });
  });
}

void Link::OnWrite(error_code ec, std::size_t) {
  writing_ = false;
  if (done_) return;
  if (ec) return Fail(LinkStage::Session, ec, "write");
  writeQueue_.pop_front();
  Write();
}

void Link::Shutdown() {
  listener_ = nullptr;
  if (done_) return;
  // Before the handshake is done there is no session to close, so queued frames are dropped.
  if (!up_) return Abort();
  closing_ = true;
  Write();
}

void Link::CloseGracefully() {
  // A second Shutdown reaches this point again through Write, but the close handshake may be
  // started only once.
  if (closeStarted_) return;
  closeStarted_ = true;
  // The close handshake is bounded by the WebSocket handshake timeout set in OnTlsHandshake.
  Visit([this](auto& ws) {
    ws.async_close(websocket::close_code::normal, [self = shared_from_this()](error_code ec) { self->OnClose(ec); });
  });
}

void Link::OnClose(error_code) {
  // Whatever the outcome, the session is over; nobody is listening any more.
  done_ = true;
  CloseSocket();
}

void Link::Abort() {
  listener_ = nullptr;
  done_ = true;
  resolveTimer_.cancel();
  resolver_.cancel();
  CloseSocket();
}

void Link::CloseSocket() { Tcp().close(); }

// The first failure wins. State is settled and the socket closed before the listener is called, so
// it may drop the Link from inside OnLinkDown, and handlers cancelled by the close find done_ set.
void Link::Fail(LinkStage stage, error_code ec, const char* what) {
  if (done_) return;
  done_ = true;
  LinkListener* listener = listener_;
  listener_ = nullptr;
  resolveTimer_.cancel();
  resolver_.cancel();
  CloseSocket();
  if (!listener) return;
  // Only an established session can be closed by the peer: end of stream gives closedByPeer true
  // in the Session stage but false during the handshake.
  LinkFailure failure{stage, ec, std::string(what) + ": " + ec.message(), stage == LinkStage::Session && IsOrderlyEnd(ec)};
  listener->OnLinkDown(failure);
}

}  // namespace sio
