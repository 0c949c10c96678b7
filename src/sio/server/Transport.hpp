#pragma once

#include <string>

namespace sio::srv {

// What an Engine.IO session needs of the connection under it: frames out, in order, and an end.
// The WebSocket connection implements it; the session never sees the stream type.
class Transport {
 public:
  virtual ~Transport() = default;
  // Queues one frame; frames go out in the order given. Ignored once closing.
  virtual void Send(std::string frame, bool binary) = 0;
  // Sends what is queued, then closes politely, within the close deadline. Idempotent.
  virtual void Close() = 0;
};

}  // namespace sio::srv
