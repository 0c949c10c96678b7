#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include <boost/system/error_code.hpp>

#include "sio/client/Url.hpp"

namespace boost::asio {
class io_context;
}

namespace sio {

struct ManagerOptions;

// Where a link failed.
enum class LinkStage { Resolve, Connect, Tls, Handshake, Session };

// How a link ended. The Manager reads only `message` (which names the step and the error) and
// `closedByPeer`; `stage` and `error` are there for a caller that needs to tell the steps apart.
struct LinkFailure {
  LinkStage stage = LinkStage::Session;
  boost::system::error_code error;
  std::string message;
  // The peer ended the session in an orderly way (close frame, end of stream, reset) rather than
  // through an error of ours or of the transport.
  bool closedByPeer = false;
};

// What a transport reports. Calls come from io_context handlers; after Shutdown or Abort none arrive.
class LinkListener {
 public:
  virtual void OnLinkUp() = 0;
  virtual void OnLinkFrame(std::string frame, bool binary) = 0;
  virtual void OnLinkDown(const LinkFailure& failure) = 0;

 protected:
  ~LinkListener() = default;
};

struct LinkSettings {
  Url url;
  std::string target;  // request target of the WebSocket handshake
  std::chrono::milliseconds connectTimeout{20000};  // resolve, then TCP connect
  std::chrono::milliseconds handshakeTimeout{20000};  // TLS handshake, WebSocket handshake, close handshake
  std::size_t readMessageMax = 16 * 1024 * 1024;
  bool verifyPeer = true;  // check the certificate names the host (the context checks the chain)
};

// One WebSocket connection attempt and, once up, its session, carrying text frames and nothing
// else: Engine.IO and Socket.IO live in the Manager, which is the same on every platform. The
// desktop's transport is Beast's WebSocket (Link); the browser's is its own WebSocket
// (BrowserLink). Shared by its own pending work, so a Manager can drop it at any moment.
class Transport {
 public:
  virtual ~Transport() = default;
  virtual void Start(LinkListener* listener) = 0;
  // Queues a text frame, sent once the link is up; dropped after Shutdown, Abort or a failure.
  virtual void Send(std::string frame) = 0;
  // Stops reporting, sends what is queued, then closes the WebSocket within the handshake deadline.
  virtual void Shutdown() = 0;
  // Stops reporting and cancels everything at once.
  virtual void Abort() = 0;
};

// Makes a Manager's transports, one per connection attempt, keeping what they share (the TLS
// set-up of the desktop) across reconnections.
class TransportMaker {
 public:
  virtual ~TransportMaker() = default;
  // Null, with `error` saying why, when no transport can be made for these settings.
  virtual std::shared_ptr<Transport> Make(LinkSettings settings, std::string& error) = 0;
};

// The platform's maker: defined once per platform build (LinkMaker.cpp, BrowserLink.cpp).
std::unique_ptr<TransportMaker> MakeTransportMaker(boost::asio::io_context& io, const ManagerOptions& options);

}  // namespace sio
