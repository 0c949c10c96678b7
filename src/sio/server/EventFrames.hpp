#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace sio::srv {

// One frame on its way to the transport: an Engine.IO text message or a binary attachment.
struct OutFrame {
  std::string bytes;
  bool binary = false;
};

// Whether any of the values holds binary data (then the event goes out as BINARY_EVENT).
bool HoldsBinary(const std::vector<nlohmann::ordered_json>& args);
// The one text frame of an event without binary values (HoldsBinary false).
std::string TextEventFrame(std::string_view event, const std::vector<nlohmann::ordered_json>& args);

// The frames of one event emitted to the root namespace, as the official server writes them: an
// EVENT message, or a BINARY_EVENT message followed by its attachments.
void AppendEventFrames(std::string_view event, const std::vector<nlohmann::ordered_json>& args,
                       std::vector<OutFrame>& out);

}  // namespace sio::srv
