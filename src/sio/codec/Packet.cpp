/*
 * Translates between wire text and the packet structs for two nested protocols, with a Socket.IO
 * packet travelling as the data of an Engine.IO message. Socket.IO decoding moves one index from
 * left to right over type digit, attachment count, namespace and ack id, then hands the rest to
 * CheckPayload, which tests it against the type and may rewrite it. The first broken rule ends
 * decoding with an error built by Fail. Encoding writes the same fields in the same order but does
 * not check them, so callers must supply valid ones. No state is kept between calls.
 */
#include "sio/codec/Packet.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "base/Ascii.hpp"
#include "sio/codec/JsNumber.hpp"
#include "sio/codec/JsonShape.hpp"
#include "sio/codec/JsonText.hpp"

namespace sio {
namespace {

constexpr std::array<std::string_view, 6> kReservedEvents = {
    "connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"};

// Leaves `dropPacket` false, so a refusal built here is one that ends the session.
CodecError Fail(std::string message) { return CodecError{std::move(message), false, 0}; }

using base::IsDigit;

bool IsBinaryType(SocketType type) { return type == SocketType::BinaryEvent || type == SocketType::BinaryAck; }

// The official parser takes a number as an event's name, and the official server hands it on as
// its text (an emitter's event names are property keys): `[1.5,...]` becomes `["1.5",...]`.
void NameNumberAsText(std::string& payload) {
  std::size_t at = 0;
  while (at < payload.size() && (payload[at] == ' ' || payload[at] == '\t' || payload[at] == '\n' || payload[at] == '\r')) ++at;
  // Anything but an array is left untouched here; CheckPayload refuses it afterwards by its shape.
  if (at >= payload.size() || payload[at] != '[') return;
  ++at;
  while (at < payload.size() && (payload[at] == ' ' || payload[at] == '\t' || payload[at] == '\n' || payload[at] == '\r')) ++at;
  // The payload has not been checked as JSON yet, so a length of 0 simply means that no number
  // starts here: a string name, an empty array or malformed text.
  const std::size_t length = JsonNumberLength(std::string_view(payload).substr(at));
  if (length == 0) return;
  std::string name;
  DumpJsonString(JsNumberText(JsonNumberValue(std::string_view(payload).substr(at, length))), name);
  payload.replace(at, length, name);
}

// Checks the payload against what its packet type allows; an empty payload means "none". Where
// the official parser reads what nlohmann does not, the payload becomes what a JavaScript peer
// holds after reading it: a number beyond the double range null, a number as event name its text.
std::optional<CodecError> CheckPayload(SocketType type, std::string& payload) {
  const bool absent = payload.empty();
  switch (type) {
    case SocketType::Disconnect:
      if (!absent) return Fail("DISCONNECT carries no payload");
      return std::nullopt;
    case SocketType::Connect:
      if (absent) return std::nullopt;
      break;
    default:
      if (absent) return Fail("missing payload");
      break;
  }
  // Must come before the inspection, which would otherwise report a first element that is not a
  // string. It must also precede the nulling of overflowing numbers, or a huge number used as a
  // name would become null and be refused.
  if (type == SocketType::Event || type == SocketType::BinaryEvent) NameNumberAsText(payload);
  JsonShape shape = InspectJson(payload, kMaxJsonDepth);
  if (shape.kind == JsonShape::Kind::Overflow) {
    if (auto nulled = NullOverflowingNumbers(payload)) {
      payload = std::move(*nulled);
      // The first shape describes the text before the rewrite and has kind Overflow, so the checks
      // below need a fresh one. If nothing was rewritten, the old shape stands and the payload is
      // refused just below.
      shape = InspectJson(payload, kMaxJsonDepth);
    }
  }
  if (shape.kind == JsonShape::Kind::Invalid || shape.kind == JsonShape::Kind::Overflow)
    return Fail("payload is not JSON: " + shape.error);
  if (shape.kind == JsonShape::Kind::TooDeep) return Fail("payload refused: " + shape.error);
  switch (type) {
    case SocketType::Connect:
      if (shape.kind != JsonShape::Kind::Object) return Fail("CONNECT payload must be an object");
      break;
    case SocketType::ConnectError:
      if (shape.kind != JsonShape::Kind::Object && shape.kind != JsonShape::Kind::String)
        return Fail("CONNECT_ERROR payload must be an object or a string");
      break;
    case SocketType::Event:
    case SocketType::BinaryEvent:
      if (shape.kind != JsonShape::Kind::Array || shape.elements == 0) return Fail("EVENT payload must be a non-empty array");
      // Number names are strings by now, so this refuses the other kinds, such as `[null]` or
      // `[{}]`.
      if (!shape.firstIsString) return Fail("event name must be a string or a number");
      if (IsReservedEvent(shape.first)) return Fail("reserved event name: " + shape.first);
      break;
    case SocketType::Ack:
    case SocketType::BinaryAck:
      // Unlike an event, an acknowledgement may be an empty array, since it has no name to carry.
      if (shape.kind != JsonShape::Kind::Array) return Fail("ACK payload must be an array");
      break;
    // Already returned from the first switch; listed so that this one covers every packet type.
    case SocketType::Disconnect:
      break;
  }
  return std::nullopt;
}

// ["name",arg...], each argument written by `write`.
template <class Args, class Write>
void AppendPayload(std::string_view name, const Args& args, Write write, std::string& out) {
  // Invalid UTF-8 in a name is replaced rather than thrown on: the name is ours, not the peer's.
  out.push_back('[');
  DumpJsonString(name, out);
  // The comma goes before each argument, so an event without arguments comes out as `["name"]`.
  for (const auto& arg : args) {
    out.push_back(',');
    write(arg, out);
  }
  out.push_back(']');
}

}  // namespace

bool IsReservedEvent(std::string_view name) {
  for (std::string_view reserved : kReservedEvents)
    if (name == reserved) return true;
  return false;
}

std::string EncodeEngine(const EnginePacket& packet) {
  // A binary frame has no type digit, so `type` is not written and is lost unless it is Message,
  // which is what DecodeEngineBinary assumes.
  if (packet.binary) return packet.data;
  std::string frame;
  frame.reserve(packet.data.size() + 1);
  frame.push_back(static_cast<char>(packet.type));
  frame += packet.data;
  return frame;
}

Decoded<EnginePacket> DecodeEngineText(std::string_view frame) {
  if (frame.empty()) return Fail("empty Engine.IO frame");
  const char digit = frame.front();
  // Checked before the cast below, because the enumerators are exactly the characters '0' to '6'.
  if (digit < '0' || digit > '6') return Fail("unknown Engine.IO packet type");
  EnginePacket packet{static_cast<EngineType>(digit), std::string(frame.substr(1)), false};
  switch (packet.type) {
    case EngineType::Open:
      if (packet.data.empty()) return Fail("open packet without handshake data");
      break;
    case EngineType::Ping:
    case EngineType::Pong:
      // "probe" is the only data the protocol gives a heartbeat (the transport upgrade test).
      if (!packet.data.empty() && packet.data != "probe") return Fail("unexpected heartbeat data");
      break;
    case EngineType::Close:
    case EngineType::Upgrade:
    case EngineType::Noop:
      if (!packet.data.empty()) return Fail("unexpected data on a control packet");
      break;
    case EngineType::Message:
      break;
  }
  return packet;
}

EnginePacket DecodeEngineBinary(std::string_view frame) { return EnginePacket{EngineType::Message, std::string(frame), true}; }

// A BinaryEvent with 2 attachments, namespace `/chat`, ack id 7 and payload `["a"]` becomes
// `52-/chat,7["a"]`. The root namespace is left out, and DecodeSocket restores it from the
// default. Nothing separates the id from the payload, which works because a payload of a type that
// takes an id starts with `[`.
std::string EncodeSocket(const SocketPacket& packet) {
  std::string text(1, static_cast<char>(packet.type));
  if (IsBinaryType(packet.type)) {
    text += std::to_string(packet.attachments);
    text.push_back('-');
  }
  if (!packet.nsp.empty() && packet.nsp != "/") {
    text += packet.nsp;
    text.push_back(',');
  }
  if (packet.ackId) text += std::to_string(*packet.ackId);
  text += packet.payload;
  return text;
}

Decoded<SocketPacket> DecodeSocket(std::string_view text) {
  if (text.empty()) return Fail("empty Socket.IO packet");
  const char digit = text.front();
  if (digit < '0' || digit > '6') return Fail("unknown Socket.IO packet type");
  SocketPacket packet;
  packet.type = static_cast<SocketType>(digit);
  std::size_t i = 1;

  if (IsBinaryType(packet.type)) {
    int count = 0;
    // Reading stops after three digits, which keeps `count` at 999 or below. `511-` yields 11 and
    // fails the range check, while `51000-` stops at 100, finds a digit where the '-' belongs and
    // fails as malformed.
    std::size_t start = i;
    while (i < text.size() && IsDigit(text[i]) && i - start < 3) count = count * 10 + (text[i++] - '0');
    if (i == start || i >= text.size() || text[i] != '-') return Fail("bad attachment count");
    // Zero is refused too: a packet of a binary type must announce at least one attachment.
    if (count < 1 || count > kMaxAttachments) return Fail("attachment count out of range");
    packet.attachments = count;
    ++i;
  }

  if (i < text.size() && text[i] == '/') {
    // The comma is required even when nothing follows it: `0/chat,` decodes with an empty payload,
    // `0/chat` is refused.
    std::size_t comma = text.find(',', i);
    if (comma == std::string_view::npos) return Fail("namespace not terminated by ','");
    std::string_view nsp = text.substr(i, comma - i);
    // The cast to unsigned keeps UTF-8 bytes from 0x80 up from comparing as negative and being
    // taken for control characters.
    for (char c : nsp)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return Fail("control character in namespace");
    packet.nsp = std::string(nsp);
    i = comma + 1;
  }

  if (i < text.size() && IsDigit(text[i])) {
    std::uint64_t id = 0;
    while (i < text.size() && IsDigit(text[i])) {
      const auto d = static_cast<std::uint64_t>(text[i] - '0');
      // Tests `id * 10 + d > kMaxAckId` without computing a product that could overflow. With id
      // 900719925474099, a digit 1 gives exactly the limit, 9007199254740991, and passes; a digit
      // 2 lowers the quotient to 900719925474098 and is refused.
      if (id > (kMaxAckId - d) / 10) return Fail("ack id out of range");
      id = id * 10 + d;
      ++i;
    }
    packet.ackId = id;
  }

  const bool acked = packet.type == SocketType::Ack || packet.type == SocketType::BinaryAck;
  const bool mayCarryId = acked || packet.type == SocketType::Event || packet.type == SocketType::BinaryEvent;
  if (acked && !packet.ackId) return Fail("ACK without ack id");
  // Leading digits are read as an id whatever the type, so a CONNECT, DISCONNECT or CONNECT_ERROR
  // whose payload starts with a digit is refused here.
  if (!mayCarryId && packet.ackId) return Fail("ack id on a packet that takes none");

  // `i` is at most `text.size()`, where substr gives an empty string, meaning no payload. The copy
  // is needed because CheckPayload edits it in place.
  packet.payload = std::string(text.substr(i));
  if (auto error = CheckPayload(packet.type, packet.payload)) {
    if (error->dropPacket) error->attachments = packet.attachments;
    return *error;
  }
  return packet;
}

// Splices the argument texts in unparsed: name `a` with `1` and `{}` gives `["a",1,{}]`. An empty
// or malformed text would spoil the whole payload, so arguments must be complete JSON values
// beforehand.
std::string EncodeEventPayload(std::string_view name, const std::vector<std::string>& jsonArgs) {
  std::string text;
  AppendPayload(name, jsonArgs, [](const std::string& arg, std::string& out) { out += arg; }, text);
  return text;
}

void AppendEventPayload(std::string_view name, const std::vector<nlohmann::ordered_json>& args, std::string& out) {
  AppendPayload(name, args, [](const nlohmann::ordered_json& arg, std::string& o) { DumpJson(arg, o); }, out);
}

// Stricter than CheckPayload about numbers: the text is a view that cannot be rewritten, so one
// beyond the double range is an error here instead of becoming null.
std::optional<CodecError> CheckJson(std::string_view text) {
  JsonShape shape = InspectJson(text, kMaxJsonDepth);
  if (shape.kind == JsonShape::Kind::Invalid || shape.kind == JsonShape::Kind::TooDeep ||
      shape.kind == JsonShape::Kind::Overflow)
    return Fail(shape.error);
  return std::nullopt;
}

}  // namespace sio
