#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sio {

// TLS for every connection of a server: a PEM certificate chain (leaf first) and its private key.
struct TlsFiles {
  std::string certificateChainFile;
  std::string privateKeyFile;
};

// How a sio::Server listens and what it demands of its peers. The Engine.IO values are announced
// to clients in the open packet; the defaults are those of the official server.
struct ServerOptions {
  std::string bindAddress = "127.0.0.1";
  std::uint16_t port = 0;  // 0: an ephemeral port; Server::Port() tells which
  std::string path = "/socket.io/";
  std::chrono::milliseconds pingInterval{25000};
  std::chrono::milliseconds pingTimeout{20000};
  // Largest frame a client may send, in bytes; also the WebSocket read message limit.
  std::size_t maxPayload = 1000000;
  // A client that joins no namespace within this is dropped.
  std::chrono::milliseconds connectTimeout{45000};
  // Deadline for each HTTP request read or response write, the TLS handshake and the WebSocket
  // upgrade; a peer that trickles bytes is dropped when it passes.
  std::chrono::milliseconds httpTimeout{10000};
  // Deadline for a polite close (WebSocket close frame, TLS shutdown) before the socket is cut.
  std::chrono::milliseconds closeTimeout{1000};
  // Largest body of a plain HTTP request handed to the application.
  std::size_t maxHttpBody = 64 * 1024;
  // Bytes a session may have queued for a peer that does not read; past it the session is closed.
  std::size_t sendBufferLimit = 64 * 1024 * 1024;
  std::optional<TlsFiles> tls;
  // Caps on WebSocket sessions, all told and per client address (see ClientAddress); 0: none.
  // An upgrade past either is answered 503 at once. Plain HTTP requests are not counted in the
  // total, so GET / keeps answering at the cap; a TCP peer that is no trusted proxy may hold
  // maxConnectionsPerAddress connections and a small allowance more, further ones are closed
  // at accept.
  std::size_t maxConnections = 0;
  std::size_t maxConnectionsPerAddress = 0;
  // Peers whose X-Forwarded-For names the client (a load balancer's addresses); none: every
  // client is its TCP peer.
  std::vector<std::string> trustedProxies;
  // At most one log line per this for a kind of repeated trouble (refused upgrades, failing
  // accepts), with the count of what it folds in.
  std::chrono::milliseconds logInterval{10000};
  // Threads of the server's own for WebSocket I/O, framing and packet coding; connections are
  // spread over them. The application's callbacks still run on the io_context it passed in, one
  // socket's in arrival order, and its emits are handed to the socket's thread. 0: no threads of
  // its own, everything runs on the application's io_context. With threads the listener no longer
  // keeps that io_context busy: the application keeps it running (a work guard) while it serves.
  std::size_t ioThreads = 0;
  // Where the server reports what an operator should see (a throwing handler, failing accepts);
  // empty: standard error.
  std::function<void(const std::string& line)> log;
  // Where the server reports a programming error: a handler that threw, naming it (the request or
  // connection it served is lost; the server goes on). Empty: `log`.
  std::function<void(const std::string& line)> logError;
};

}  // namespace sio
