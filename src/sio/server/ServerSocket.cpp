#include "sio/server/ServerSocket.hpp"

#include <iostream>

#include <nlohmann/json.hpp>

#include "base/Escaped.hpp"
#include "sio/codec/JsonText.hpp"
#include "sio/codec/Packet.hpp"
#include "sio/server/DisconnectReason.hpp"
#include "sio/server/BinaryPacket.hpp"
#include "sio/server/EngineSession.hpp"
#include "sio/server/EventFrames.hpp"
#include "sio/server/SocketClient.hpp"

namespace sio {
namespace {

std::string Dump(const nlohmann::ordered_json& value) {
  // Application strings may hold invalid UTF-8: replaced, never thrown on; lone surrogates (WTF-8)
  // go out as the escapes a JavaScript peer reads back.
  return DumpJson(value);
}

// One peer's odd input must not take the server down: a throwing handler (say, get<std::string>()
// on a number the peer sent) is logged and the session goes on.
// `what` names the handler; it is only spelled out when one throws (this runs for every event).
template <class Log, class What, class F>
void Guarded(const Log& log, const What& what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    log(std::string(what()) + " threw: " + e.what());
  } catch (...) {
    log(std::string(what()) + " threw a non-standard exception");
  }
}

}  // namespace

ServerSocket::ServerSocket(Key, std::string id, nlohmann::ordered_json auth, std::string remoteAddress,
                           std::weak_ptr<srv::EngineSession> engine)
    : id_(std::move(id)),
      auth_(std::make_unique<nlohmann::ordered_json>(std::move(auth))),
      remoteAddress_(std::move(remoteAddress)),
      engine_(std::move(engine)) {}

ServerSocket::~ServerSocket() = default;

void ServerSocket::On(std::string event, EventHandler handler) {
  if (!connected_) return;
  if (!handler) {
    handlers_.erase(event);
    return;
  }
  handlers_[std::move(event)] = std::make_shared<const AckEventHandler>(
      [handler = std::move(handler)](const Args& args, const Reply&) { handler(args); });
}

void ServerSocket::OnWithAck(std::string event, AckEventHandler handler) {
  if (!connected_) return;
  if (!handler) {
    handlers_.erase(event);
    return;
  }
  handlers_[std::move(event)] = std::make_shared<const AckEventHandler>(std::move(handler));
}

void ServerSocket::OnAny(AnyHandler handler) {
  if (!connected_) return;
  onAny_ = handler ? std::make_shared<const AnyHandler>(std::move(handler)) : nullptr;
}

void ServerSocket::OnDisconnect(DisconnectHandler handler) {
  if (connected_) onDisconnect_ = std::move(handler);
}

void ServerSocket::OnDropped(DroppedHandler handler) {
  if (connected_) onDropped_ = std::move(handler);
}

void ServerSocket::Emit(std::string_view event) { Emit(event, Args{}); }

void ServerSocket::Emit(std::string_view event, const Args& args) {
  if (!connected_) return;
  if (detachedSink_) {
    if (IsReservedEvent(event)) return LogError("emit of reserved event name '" + std::string(event) + "' dropped");
    detachedSink_(event, args);
    return;
  }
  auto engine = engine_.lock();
  if (!engine) return;
  if (IsReservedEvent(event)) {
    engine->LogError("emit of reserved event name '" + std::string(event) + "' dropped");
    return;
  }
  if (!srv::HoldsBinary(args)) return engine->DeliverFrame(srv::TextEventFrame(event, args), false);
  std::vector<srv::OutFrame> frames;
  srv::AppendEventFrames(event, args, frames);
  for (auto& frame : frames) engine->DeliverFrame(std::move(frame.bytes), frame.binary);
}

void ServerSocket::Emit(std::string_view event, Args&& args) {
  // Encoded here and freed at once: handing the values to the I/O thread to encode costs more,
  // since the allocator then serves this thread from memory other threads give back.
  const Args values = std::move(args);
  Emit(event, values);
}

void ServerSocket::Disconnect() {
  if (!connected_) return;
  auto self = shared_from_this();  // closing drops the server's hold on this socket
  if (detachedSink_) return Closed(reason::kServerDisconnect);
  if (auto engine = engine_.lock()) engine->DisconnectFromApp(self);
}

void ServerSocket::Log(const std::string& line) const {
  if (auto engine = engine_.lock()) {
    engine->Log(line);
  } else if (detachedLog_) {
    detachedLog_(line);
  }
}

void ServerSocket::LogError(const std::string& line) const {
  if (auto engine = engine_.lock()) {
    engine->LogError(line);
  } else if (detachedLog_) {
    detachedLog_(line);
  }
}

void ServerSocket::Dropped(const std::string& why) {
  if (!connected_) return;
  if (!onDropped_) return Log("packet dropped: " + why);
  auto self = shared_from_this();
  const auto log = [this](const std::string& line) { LogError(line); };
  Guarded(log, [] { return "dropped-packet handler"; }, [&] { onDropped_(why); });
}

void ServerSocket::Dispatch(const std::string& event, const Args& args, std::optional<std::uint64_t> ackId) {
  const auto log = [this](const std::string& line) { LogError(line); };
  auto self = shared_from_this();  // a handler may disconnect the socket
  // Copies: a handler may replace itself.
  if (auto any = onAny_) Guarded(log, [] { return "event handler (any)"; }, [&] { (*any)(event, args); });
  if (!connected_) return;
  auto found = handlers_.find(event);
  if (found == handlers_.end()) return;
  std::shared_ptr<const AckEventHandler> handler = found->second;
  static const Reply kNoReply = [](const Args&) {};
  Reply reply;
  if (ackId) {
    reply = [weak = weak_from_this(), id = *ackId, sent = std::make_shared<bool>(false)](const Args& replyArgs) {
      if (*sent) return;
      *sent = true;
      if (auto socket = weak.lock()) socket->SendAck(id, replyArgs);
    };
  }
  const Reply& answer = ackId ? reply : kNoReply;
  Guarded(log, [&] { return "handler of '" + base::Escaped(event) + "'"; }, [&] { (*handler)(args, answer); });
}

void ServerSocket::SendAck(std::uint64_t ackId, const Args& args) {
  if (!connected_) return;
  auto engine = engine_.lock();
  if (!engine) return;
  auto payload = nlohmann::ordered_json::array();
  for (const auto& arg : args) payload.push_back(arg);
  std::vector<std::string> attachments;
  srv::Deconstruct(payload, attachments);
  const bool binary = !attachments.empty();
  engine->Deliver(EncodeSocket({binary ? SocketType::BinaryAck : SocketType::Ack, "/", ackId, Dump(payload),
                                static_cast<int>(attachments.size())}));
  for (auto& bytes : attachments) engine->DeliverBinary(std::move(bytes));
}

void ServerSocket::Closed(const std::string& reason) {
  if (!connected_) return;
  connected_ = false;
  handlers_.clear();
  onAny_.reset();
  onDropped_ = nullptr;
  auto handler = std::move(onDisconnect_);
  onDisconnect_ = nullptr;
  if (!handler) return;
  auto self = shared_from_this();
  const auto log = [this](const std::string& line) { LogError(line); };
  Guarded(log, [] { return "disconnect handler"; }, [&] { handler(reason); });
}

}  // namespace sio
