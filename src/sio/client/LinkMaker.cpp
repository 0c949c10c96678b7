// The desktop's transports: Beast WebSocket links, with one TLS set-up shared by every attempt of
// a Manager (made when the first https link needs it).

#include <openssl/ssl.h>

#include <boost/asio/ssl/context.hpp>

#include "sio/client/Link.hpp"
#include "sio/client/Manager.hpp"

namespace sio {
namespace {

namespace asio = boost::asio;
using boost::system::error_code;

// Keeps copies of the TLS options, so the ManagerOptions need not outlive it.
class LinkMaker final : public TransportMaker {
 public:
  LinkMaker(asio::io_context& io, const ManagerOptions& options)
      : io_(io), tlsVerify_(options.tlsVerify), caFile_(options.caFile) {}

  std::shared_ptr<Transport> Make(LinkSettings settings, std::string& error) override {
    // A failed set-up leaves tls_ null, so the next https attempt tries again; the null result and
    // `error` tell the Manager why. Plain links get whatever tls_ holds, possibly null.
    if (settings.url.tls && !tls_) {
      tls_ = MakeTlsContext(error);
      if (!tls_) return nullptr;
    }
    return std::make_shared<Link>(io_, tls_, std::move(settings));
  }

 private:
  std::shared_ptr<asio::ssl::context> MakeTlsContext(std::string& error) const {
    auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
    error_code ec;
    if (!tlsVerify_) {
      context->set_verify_mode(asio::ssl::verify_none, ec);
    } else {
      context->set_verify_mode(asio::ssl::verify_peer, ec);
      // The certificates are loaded only if the mode was set, so that an earlier error is not
      // overwritten before the check below.
      if (!ec) {
        if (caFile_.empty())
          context->set_default_verify_paths(ec);
        else
          context->load_verify_file(caFile_, ec);
      }
    }
    if (ec) {
      error = "TLS set-up: " + ec.message();
      return nullptr;
    }
    return context;
  }

  asio::io_context& io_;
  bool tlsVerify_;
  std::string caFile_;
  std::shared_ptr<asio::ssl::context> tls_;
};

}  // namespace

// The browser transport defines this same function, so a build links one of the two, and the
// Manager's code stays the same for both.
std::unique_ptr<TransportMaker> MakeTransportMaker(asio::io_context& io, const ManagerOptions& options) {
  return std::make_unique<LinkMaker>(io, options);
}

}  // namespace sio
