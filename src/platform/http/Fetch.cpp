/*
 * Performs one GET as a chain of asynchronous steps, each started by the handler of the one
 * before. Handlers return at once when finished_ is set, send an error to Fail, and otherwise
 * start the next step. Pending handlers hold a shared pointer to the object, which keeps it and
 * its buffers alive until they have run. Outcomes meet in Finish, which tears everything down and
 * then calls done_; Cancel does the same teardown without the call. Nothing here locks, so the
 * steps and Cancel must not run concurrently.
 */
#include "platform/http/Fetch.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>

namespace http {

namespace asio = boost::asio;
namespace beast = boost::beast;
using boost::system::error_code;

// Only prepares the request. shared_from_this cannot be used during construction, so a TLS set-up
// error is kept in setupError_ for Start to report.
Fetch::Fetch(asio::io_context& io, Url url, std::chrono::milliseconds timeout, GetOptions options,
             std::function<void(Response)> done)
    : url_(std::move(url)),
      timeout_(timeout),
      options_(std::move(options)),
      done_(std::move(done)),
      resolver_(io),
      deadline_(io) {
  if (url_.tls) {
    // Configured before the stream exists: each connection copies the verify mode when it is made.
    tls_.emplace(asio::ssl::context::tls_client);
    SSL_CTX_set_min_proto_version(tls_->native_handle(), TLS1_2_VERSION);
    tls_->set_verify_mode(options_.tlsVerify ? asio::ssl::verify_peer : asio::ssl::verify_none, setupError_);
    // Skipping this after an error keeps the first error from being overwritten by the next call.
    // With tlsVerify off, no CAs are loaded.
    if (!setupError_ && options_.tlsVerify) {
      if (options_.caFile.empty())
        tls_->set_default_verify_paths(setupError_);
      else
        tls_->load_verify_file(options_.caFile, setupError_);
    }
    // Index 1 is the TLS stream and index 0 the plain one, in the order of the variant. tls_ is
    // declared before stream_, so it is destroyed after it.
    stream_.emplace(std::in_place_index<1>, io, *tls_);
  } else {
    stream_.emplace(std::in_place_index<0>, io);
  }
  parser_.body_limit(options_.maxBody);
  request_.version(11);
  request_.method(beast::http::verb::get);
  request_.target(url_.target);
  request_.set(beast::http::field::host, url_.HostHeader());
  request_.set(beast::http::field::user_agent, "sos-http");
  request_.set(beast::http::field::accept, "*/*");
  request_.set(beast::http::field::connection, "close");
}

beast::tcp_stream& Fetch::Tcp() {
  // Yields the TCP stream itself for http and the one beneath TLS for https. The constructor fills
  // stream_ in both branches, so the dereference is valid from then on.
  return std::visit([](auto& s) -> beast::tcp_stream& { return beast::get_lowest_layer(s); }, *stream_);
}

void Fetch::Start() {
  // The deadline is not started on this path; the posted failure is the only work.
  if (setupError_) {
    // Reported from the io_context like every other outcome, never from inside Get.
    asio::post(deadline_.get_executor(), [self = shared_from_this()] { self->Fail("TLS set-up", self->setupError_); });
    return;
  }
  // One deadline for the whole request: when it fires, everything in flight is cancelled.
  deadline_.expires_after(timeout_);
  deadline_.async_wait([self = shared_from_this()](error_code ec) {
    // An error means the timer was cancelled by Finish or Cancel. The finished_ test covers a
    // timer that had already expired, with its handler queued, when the request ended.
    if (ec || self->finished_) return;
    self->resolver_.cancel();
    self->Tcp().close();
    self->Finish(Response{Outcome::Timeout, 0, {}, "no complete answer within " + std::to_string(self->timeout_.count()) + " ms"});
  });
  resolver_.async_resolve(url_.host, url_.port,
                          [self = shared_from_this()](error_code ec, asio::ip::tcp::resolver::results_type results) {
                            self->OnResolve(ec, std::move(results));
                          });
}

void Fetch::Cancel() {
  // Dropping the callback first also releases whatever it captured. The operations closed below
  // still complete, with an error, and their handlers stop at the finished_ test.
  done_ = nullptr;
  if (finished_) return;
  finished_ = true;
  deadline_.cancel();
  resolver_.cancel();
  Tcp().close();
}

void Fetch::OnResolve(error_code ec, asio::ip::tcp::resolver::results_type results) {
  if (finished_) return;
  if (ec) return Fail("resolve", ec);
  // The resolved endpoints are tried in turn until one accepts, all under the single deadline.
  Tcp().async_connect(results, [self = shared_from_this()](error_code error, const asio::ip::tcp::endpoint&) {
    self->OnConnect(error);
  });
}

void Fetch::OnConnect(error_code ec) {
  if (finished_) return;
  if (ec) return Fail("connect", ec);
  if (auto* tls = std::get_if<TlsStream>(&*stream_)) {
    error_code addressError;
    // Used as a test: an address literal parses and leaves addressError clear, so SNI is skipped,
    // while a host name fails to parse and takes the branch below.
    asio::ip::make_address(url_.host, addressError);
    // SNI takes host names only, never address literals.
    if (addressError && !SSL_set_tlsext_host_name(tls->native_handle(), url_.host.c_str()))
      return Fail("TLS server name", error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
    // verify_peer alone checks the certificate chain; this callback adds the match between
    // certificate and host. It has to be set before the handshake begins.
    if (options_.tlsVerify) tls->set_verify_callback(asio::ssl::host_name_verification(url_.host));
    tls->async_handshake(asio::ssl::stream_base::client,
                         [self = shared_from_this()](error_code error) { self->OnTlsHandshake(error); });
    return;
  }
  // Plain http joins the same path with an empty error code, so the request is written in one
  // place for both schemes.
  OnTlsHandshake({});
}

void Fetch::OnTlsHandshake(error_code ec) {
  if (finished_) return;
  if (ec) return Fail("TLS handshake", ec);
  std::visit(
      [this](auto& s) {
        // The write refers to request_ without copying it, which is why the request is a member
        // and not a local.
        beast::http::async_write(s, request_, [self = shared_from_this()](error_code error, std::size_t bytes) {
          self->OnWrite(error, bytes);
        });
      },
      *stream_);
}

void Fetch::OnWrite(error_code ec, std::size_t) {
  if (finished_) return;
  if (ec) return Fail("write", ec);
  // The header on its own first: Boost 1.74 loses the body-limit error of a Content-Length over
  // the limit when it parses the header and body bytes in one eager pass.
  std::visit(
      [this](auto& s) {
        beast::http::async_read_header(s, buffer_, parser_, [self = shared_from_this()](error_code error, std::size_t bytes) {
          self->OnReadHeader(error, bytes);
        });
      },
      *stream_);
}

void Fetch::OnReadHeader(error_code ec, std::size_t) {
  if (finished_) return;
  if (ec) return Fail("read", ec);
  std::visit(
      [this](auto& s) {
        // Must continue with the same buffer_ and parser_: the header read may already have pulled
        // body bytes into the buffer.
        beast::http::async_read(s, buffer_, parser_, [self = shared_from_this()](error_code error, std::size_t bytes) {
          self->OnRead(error, bytes);
        });
      },
      *stream_);
}

void Fetch::OnRead(error_code ec, std::size_t) {
  if (finished_) return;
  if (ec) return Fail("read", ec);
  auto& message = parser_.get();
  const int status = static_cast<int>(message.result_int());
  Finish(Response{status >= 400 ? Outcome::HttpStatus : Outcome::Success, status, std::move(message.body()), {}});
}

void Fetch::Fail(const char* step, error_code ec) {
  if (finished_) return;
  // The step name leads the message, as in "connect: Connection refused"; the status stays 0.
  Finish(Response{Outcome::NetworkError, 0, {}, std::string(step) + ": " + ec.message()});
}

void Fetch::Finish(Response response) {
  if (finished_) return;
  finished_ = true;
  deadline_.cancel();
  resolver_.cancel();
  // No TLS close_notify: the answer is complete and the server closes on "Connection: close".
  Tcp().close();
  // The callback is moved to a local and called last. If it calls Cancel, that clears the already
  // empty done_ and not the function that is running.
  auto done = std::move(done_);
  done_ = nullptr;
  if (done) done(std::move(response));
}

}  // namespace http
