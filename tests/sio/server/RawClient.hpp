#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/beast/websocket.hpp>

namespace sio::test {

inline constexpr const char* kEngineTarget = "/socket.io/?EIO=4&transport=websocket";

// A bare WebSocket client on the test's io_context, for what the official client never does:
// skipping pongs, sending malformed or oversized frames, staying silent after the open packet.
// It only records what arrives; the test decides what it means.
class RawClient {
 public:
  struct Frame {
    std::string data;
    bool binary = false;
  };

  explicit RawClient(boost::asio::io_context& io);
  ~RawClient();

  // `forwardedFor`: sent as the X-Forwarded-For header unless empty.
  void Connect(std::uint16_t port, const std::string& target = kEngineTarget, const std::string& forwardedFor = "");
  // Once the upgrade is done: open, or failed (HandshakeError says why).
  bool Open() const;
  bool Failed() const;
  boost::beast::error_code HandshakeError() const;
  // The status of the server's answer to the upgrade (101 once open, 503 when refused, ...).
  unsigned HandshakeStatus() const;
  const std::vector<Frame>& Frames() const;
  std::size_t Count(const std::string& exactText) const;
  // The read loop ended: the server closed (or cut) the connection.
  bool Closed() const;
  boost::beast::websocket::close_reason CloseReason() const;

  void Send(std::string data, bool binary = false);
  // Answer every "2" with "3", as the official client does.
  void AnswerPings(bool answer);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace sio::test
