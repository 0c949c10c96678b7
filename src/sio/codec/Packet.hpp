#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/Result.hpp"

namespace sio {

// Engine.IO v4 packet types, as the digit that starts a text frame.
enum class EngineType : char { Open = '0', Close = '1', Ping = '2', Pong = '3', Message = '4', Upgrade = '5', Noop = '6' };

// One Engine.IO packet: one WebSocket frame. Binary frames carry raw bytes and are always messages.
struct EnginePacket {
  EngineType type = EngineType::Message;
  std::string data;  // text after the type digit, or the raw bytes of a binary frame
  bool binary = false;
  friend bool operator==(const EnginePacket&, const EnginePacket&) = default;
};

// Socket.IO v5 packet types, inside an Engine.IO message.
enum class SocketType : char {
  Connect = '0', Disconnect = '1', Event = '2', Ack = '3', ConnectError = '4', BinaryEvent = '5', BinaryAck = '6'
};

// One Socket.IO packet. `payload` is the JSON text as on the wire (may be empty); decoding checks
// that it is well-formed JSON of the shape its type requires, and rewrites the two things the
// official parser reads and nlohmann does not: a number beyond the double range becomes null
// (JavaScript's Infinity, which it sends on as null) and a number as an event's name becomes its
// text ("1.5"), as the official server delivers it.
struct SocketPacket {
  SocketType type = SocketType::Event;
  std::string nsp = "/";
  std::optional<std::uint64_t> ackId;
  std::string payload;
  int attachments = 0;  // binary types only
  friend bool operator==(const SocketPacket&, const SocketPacket&) = default;
};

// A decoding failure: never an exception, never undefined behaviour. A failure means a broken
// peer, or JSON nested deeper than kMaxJsonDepth, and ends the session. `dropPacket` marks a packet
// a JavaScript peer may well send and read but which we do not take: that one packet would be
// dropped and the session go on. Every such packet is taken today, so no decoding sets it.
struct CodecError {
  std::string message;
  bool dropPacket = false;
  int attachments = 0;  // binary frames still to come for a dropped binary packet: skip them too
};

// A decoded packet or why it was refused.
template <class T>
using Decoded = base::Result<T, CodecError>;

// The official peers hold ack ids in a JavaScript number: anything above this loses precision.
inline constexpr std::uint64_t kMaxAckId = (std::uint64_t{1} << 53) - 1;
// The official parser refuses more attachments than this by default.
inline constexpr int kMaxAttachments = 10;
// Deeper JSON ends the session. The official parser reads any depth (and its JSON.stringify writes
// up to about 4,170 levels in node's default stack); real payloads are a few levels deep. The
// limit keeps what consumers do with a document safe: nlohmann's copy, comparison and dump recurse,
// and a copy of 2000 levels takes about 3.5 MB of stack in the sanitizer build (far less in
// Release), within the 8 MB of a thread.
inline constexpr int kMaxJsonDepth = 2000;

// Event names with a meaning of their own on either side; never carried by an EVENT packet.
bool IsReservedEvent(std::string_view name);

std::string EncodeEngine(const EnginePacket& packet);  // text frame (binary packets: the raw bytes)
Decoded<EnginePacket> DecodeEngineText(std::string_view frame);
EnginePacket DecodeEngineBinary(std::string_view frame);

std::string EncodeSocket(const SocketPacket& packet);
Decoded<SocketPacket> DecodeSocket(std::string_view text);

// An EVENT payload: `["name", arg1, ...]` with a name that is a string and not reserved.
// Strings may hold lone surrogates as WTF-8; they go out as `\udxxx` escapes (see JsonText.hpp).
// Arguments are JSON texts (each one complete value), kept in arrival order (keys included).
std::string EncodeEventPayload(std::string_view name, const std::vector<std::string>& jsonArgs);
// The same payload from argument values, appended to `out`.
void AppendEventPayload(std::string_view name, const std::vector<nlohmann::ordered_json>& args, std::string& out);

// Checks that `text` is one complete JSON value within kMaxJsonDepth; the error says why not.
std::optional<CodecError> CheckJson(std::string_view text);

}  // namespace sio
