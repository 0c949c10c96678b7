#include "sio/server/EngineSession.hpp"

#include <exception>

#include "sio/codec/Handshake.hpp"
#include "sio/codec/Packet.hpp"
#include "sio/server/DisconnectReason.hpp"
#include "sio/server/ServerSocket.hpp"
#include "sio/server/SocketClient.hpp"

namespace sio::srv {

EngineSession::EngineSession(std::shared_ptr<Hub> hub, std::weak_ptr<Transport> transport, std::string remoteAddress,
                             Hub::Executor executor)
    : hub_(std::move(hub)),
      executor_(std::move(executor)),
      lane_(hub_->LaneOf(executor_)),
      transport_(std::move(transport)),
      client_(std::make_unique<SocketClient>(*this, hub_, std::move(remoteAddress), executor_)),
      heartbeat_(executor_) {}

EngineSession::~EngineSession() = default;

void EngineSession::Start(const std::string& sid) {
  open_ = true;
  Handshake handshake;
  handshake.sid = sid;
  handshake.pingInterval = hub_->options.pingInterval;
  handshake.pingTimeout = hub_->options.pingTimeout;
  handshake.maxPayload = hub_->options.maxPayload;
  if (auto transport = transport_.lock())
    transport->Send(EncodeEngine({EngineType::Open, EncodeHandshake(handshake), false}), false);
  SchedulePing();
  client_->Start();
}

void EngineSession::OnFrame(std::string_view frame, bool binary) {
  // A peer's frame that makes our reading of it throw costs that peer's connection, nothing more.
  try {
    Read(frame, binary);
  } catch (const std::exception& e) {
    hub_->LogError(std::string("reading a frame from ") + client_->RemoteAddress() + " threw: " + e.what() +
                   "; connection closed");
    Close(reason::kParseError);
  } catch (...) {
    hub_->LogError("reading a frame from " + client_->RemoteAddress() + " threw a non-standard exception; connection closed");
    Close(reason::kParseError);
  }
}

void EngineSession::Read(std::string_view frame, bool binary) {
  if (!open_) return;
  if (binary) {
    client_->OnBinary(frame);
    return;
  }
  auto decoded = DecodeEngineText(frame);
  auto* packet = std::get_if<EnginePacket>(&decoded);
  if (!packet) {
    Close(reason::kParseError);
    return;
  }
  switch (packet->type) {
    case EngineType::Message:
      client_->OnMessage(packet->data);
      break;
    case EngineType::Pong:
      // An unasked-for pong must not put the next ping off.
      if (!awaitingPong_) break;
      awaitingPong_ = false;
      SchedulePing();
      break;
    case EngineType::Ping:
      // In v4 only the server pings; the official server takes this for a broken peer.
      Close(reason::kTransportError);
      break;
    case EngineType::Close:
      Close(reason::kTransportClose);
      break;
    case EngineType::Open:
    case EngineType::Upgrade:
    case EngineType::Noop:
      // Meaningless on a WebSocket-only session; the official server ignores them too.
      break;
  }
}

void EngineSession::OnTransportClosed(const char* reason) {
  transport_.reset();
  End(reason);
}

void EngineSession::Close(const char* reason) {
  if (!open_) return;
  End(reason);
  if (auto transport = transport_.lock()) transport->Close();
}

void EngineSession::End(const char* reason) {
  if (!open_) return;
  open_ = false;
  awaitingPong_ = false;
  heartbeat_.cancel();
  client_->OnClose(reason);
}

void EngineSession::SendMessage(std::string_view socketPacket) {
  if (!open_) return;
  auto transport = transport_.lock();
  if (!transport) return;
  std::string frame;
  frame.reserve(socketPacket.size() + 1);
  frame.push_back(static_cast<char>(EngineType::Message));
  frame += socketPacket;
  transport->Send(std::move(frame), false);
}

void EngineSession::SendBinary(std::string bytes) {
  if (!open_) return;
  if (auto transport = transport_.lock()) transport->Send(std::move(bytes), true);
}

void EngineSession::Deliver(std::string socketPacket) {
  std::string frame;
  frame.reserve(socketPacket.size() + 1);
  frame.push_back(static_cast<char>(EngineType::Message));
  frame += socketPacket;
  Hand(std::move(frame), false);
}

void EngineSession::DeliverBinary(std::string bytes) { Hand(std::move(bytes), true); }

void EngineSession::Hand(std::string frame, bool binary) {
  if (!hub_->Threaded()) {
    if (!open_) return;
    if (auto transport = transport_.lock()) transport->Send(std::move(frame), binary);
    return;
  }
  std::lock_guard lock(handedMutex_);
  handed_.push_back({std::move(frame), binary});
  if (drainPosted_) return;
  drainPosted_ = true;
  hub_->ToLane(lane_, [self = shared_from_this()] { self->Drain(); });
}

void EngineSession::Drain() {
  // The buffers go back and forth between the threads rather than being freed on this one.
  std::vector<Handed> frames;
  {
    std::lock_guard lock(handedMutex_);
    frames.swap(handed_);
    handed_.swap(handedSpare_);
    drainPosted_ = false;
  }
  auto transport = open_ ? transport_.lock() : nullptr;
  if (transport)
    for (auto& handed : frames) transport->Send(std::move(handed.frame), handed.binary);
  frames.clear();
  std::lock_guard lock(handedMutex_);
  if (handedSpare_.capacity() < frames.capacity()) handedSpare_.swap(frames);
}

void EngineSession::DisconnectFromApp(const std::shared_ptr<ServerSocket>& socket) {
  if (!hub_->Threaded()) {
    client_->ServerDisconnect();
    return;
  }
  // The application hears of it now, as it would without I/O threads; the session's own report
  // of the close comes later and finds the socket closed already.
  hub_->sockets.erase(socket->Id());
  socket->Closed(reason::kServerDisconnect);
  // Whatever was emitted before goes first.
  hub_->ToLane(lane_, [self = shared_from_this()] {
    self->Drain();
    self->client_->ServerDisconnect();
  });
}

void EngineSession::SchedulePing() {
  heartbeat_.expires_after(hub_->options.pingInterval);
  heartbeat_.async_wait([self = shared_from_this()](boost::system::error_code ec) { self->OnHeartbeat(ec); });
}

void EngineSession::OnHeartbeat(boost::system::error_code ec) {
  // A wait that completed just before the timer was re-armed finds a later expiry: not its turn.
  if (ec || !open_ || heartbeat_.expiry() > std::chrono::steady_clock::now()) return;
  if (awaitingPong_) {
    Close(reason::kPingTimeout);
    return;
  }
  if (auto transport = transport_.lock()) transport->Send(EncodeEngine({EngineType::Ping, "", false}), false);
  awaitingPong_ = true;
  heartbeat_.expires_after(hub_->options.pingTimeout);
  heartbeat_.async_wait([self = shared_from_this()](boost::system::error_code error) { self->OnHeartbeat(error); });
}

}  // namespace sio::srv
