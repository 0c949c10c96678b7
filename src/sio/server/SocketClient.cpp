#include "sio/server/SocketClient.hpp"

#include <nlohmann/json.hpp>

#include "sio/codec/JsonText.hpp"
#include "sio/server/DisconnectReason.hpp"
#include "sio/server/EngineSession.hpp"
#include "sio/server/RandomId.hpp"
#include "sio/server/ServerSocket.hpp"

namespace sio::srv {
namespace {

std::string Dump(const nlohmann::ordered_json& value) { return DumpJson(value); }

}  // namespace

SocketClient::SocketClient(EngineSession& engine, std::shared_ptr<Hub> hub, std::string remoteAddress,
                           Hub::Executor executor)
    : engine_(engine),
      hub_(std::move(hub)),
      remoteAddress_(std::move(remoteAddress)),
      connectTimer_(std::make_unique<boost::asio::steady_timer>(std::move(executor))) {}

SocketClient::~SocketClient() = default;

void SocketClient::Start() {
  connectTimer_->expires_after(hub_->options.connectTimeout);
  // The timer dies with this object, which the engine session owns: holding the session keeps
  // `this` alive until the wait completes.
  connectTimer_->async_wait([this, engine = engine_.weak_from_this()](boost::system::error_code ec) {
    auto alive = engine.lock();
    if (ec || !alive || socket_ || !alive->IsOpen()) return;
    if (!connectTimer_ || connectTimer_->expiry() > std::chrono::steady_clock::now()) return;
    alive->Close(reason::kForcedClose);
  });
}

void SocketClient::OnMessage(std::string_view text) {
  if (pending_ || skipBinary_ > 0) {
    // Attachments come as binary frames; text now means a broken peer.
    engine_.Close(reason::kParseError);
    return;
  }
  auto decoded = DecodeSocket(text);
  auto* packet = std::get_if<SocketPacket>(&decoded);
  if (!packet) {
    const auto& error = std::get<CodecError>(decoded);
    if (!error.dropPacket) {
      // A peer still waiting for its namespace is told why, as a refused connect (the official
      // client reports it and does not retry); then the session ends either way.
      if (!socket_ && text.starts_with("0{")) {
        engine_.SendMessage(EncodeSocket({SocketType::ConnectError, "/", std::nullopt,
                                          Dump(nlohmann::ordered_json{{"message", error.message}}), 0}));
      }
      engine_.Close(reason::kParseError);
      return;
    }
    // Well-formed, and the official server would take it: only this packet goes. Before the
    // CONNECT nothing but a CONNECT is taken, dropped or not.
    if (!socket_) {
      engine_.Close(reason::kForcedClose);
      return;
    }
    skipBinary_ = error.attachments;
    // The application keeps the budget (a flood of them is a flood of requests).
    hub_->ToApp([socket = socket_, why = error.message] { socket->Dropped(why); });
    return;
  }
  if (packet->attachments > 0) {
    pending_ = std::move(*packet);
    attachments_.clear();
    return;
  }
  OnPacket(std::move(*packet));
}

void SocketClient::OnBinary(std::string_view bytes) {
  if (!pending_ && skipBinary_ > 0) {
    --skipBinary_;
    return;
  }
  if (!pending_) {
    engine_.Close(reason::kParseError);
    return;
  }
  attachments_.emplace_back(bytes);
  if (attachments_.size() < static_cast<std::size_t>(pending_->attachments)) return;
  SocketPacket packet = std::move(*pending_);
  pending_.reset();
  std::vector<std::string> attachments = std::move(attachments_);
  attachments_.clear();
  if (!socket_ || packet.nsp != "/") {
    engine_.Close(reason::kForcedClose);
    return;
  }
  if (packet.type == SocketType::BinaryEvent) OnEvent(packet, std::move(attachments));
  // A binary ACK answers an acknowledgement we never asked for: nothing to deliver it to.
}

void SocketClient::OnPacket(SocketPacket packet) {
  const bool joined = socket_ && packet.nsp == "/";
  if (!joined && packet.type == SocketType::Connect) {
    Connect(packet);
    return;
  }
  if (!joined || packet.type == SocketType::Connect || packet.type == SocketType::ConnectError) {
    engine_.Close(reason::kForcedClose);
    return;
  }
  switch (packet.type) {
    case SocketType::Disconnect:
      DropSocket(reason::kClientDisconnect);
      break;
    case SocketType::Event:
      OnEvent(packet, {});
      break;
    case SocketType::Ack:
      // We ask no acknowledgements of the client, so none is awaited: dropped, as the official
      // server drops an ack with an unknown id.
      break;
    default:
      break;
  }
}

void SocketClient::Connect(const SocketPacket& packet) {
  if (packet.nsp != "/") {
    engine_.SendMessage(EncodeSocket({SocketType::ConnectError, packet.nsp, std::nullopt,
                                      R"({"message":"Invalid namespace"})", 0}));
    return;
  }
  // The codec has checked that a payload, if any, is one JSON object.
  nlohmann::ordered_json auth = nlohmann::ordered_json::object();
  std::string error;
  if (!packet.payload.empty() && !ParseJson(packet.payload, auth, error)) auth = nullptr;
  if (!auth.is_object()) {
    engine_.Close(reason::kParseError);
    return;
  }
  auto id = RandomId();
  if (!id) {
    engine_.Close(reason::kForcedClose);
    return;
  }
  connectTimer_.reset();  // its wait completes as cancelled and touches nothing
  socket_ = std::make_shared<ServerSocket>(ServerSocket::Key{}, *id, std::move(auth), remoteAddress_,
                                           engine_.weak_from_this());
  engine_.SendMessage(
      EncodeSocket({SocketType::Connect, "/", std::nullopt, Dump(nlohmann::ordered_json{{"sid", *id}}), 0}));
  // The CONNECT answer is queued first, so whatever the application emits follows it.
  hub_->ToApp([hub = hub_, socket = socket_] {
    // A socket that ended before the application heard of it, or a server that stopped meanwhile,
    // never reaches the application.
    if (hub->stopped || !socket->Connected()) return;
    hub->sockets[socket->Id()] = socket;
    // A copy: the handler may disconnect the socket or replace itself.
    if (auto handler = hub->onConnection) hub->Guarded("connection handler", [&] { handler(*socket); });
  });
}

void SocketClient::OnEvent(const SocketPacket& packet, std::vector<std::string> attachments) {
  // The codec has checked the shape: a non-empty array led by a string that is not reserved.
  nlohmann::ordered_json payload;
  std::string error;
  if (!ParseJson(packet.payload, payload, error)) payload = nullptr;
  if (!payload.is_array() || payload.empty() || !payload.front().is_string()) {
    engine_.Close(reason::kParseError);
    return;
  }
  if (!attachments.empty() && !Reconstruct(payload, attachments)) {
    engine_.Close(reason::kParseError);
    return;
  }
  const std::string name = payload.front().get<std::string>();
  ServerSocket::Args args;
  args.reserve(payload.size() - 1);
  for (std::size_t i = 1; i < payload.size(); ++i) args.push_back(std::move(payload[i]));
  // A copy: a handler may disconnect it.
  hub_->ToApp([socket = socket_, name, args = std::move(args), ackId = packet.ackId] {
    socket->Dispatch(name, args, ackId);
  });
}

void SocketClient::DropSocket(const char* reason) {
  if (!socket_) return;
  auto socket = std::move(socket_);
  socket_.reset();
  hub_->ToApp([hub = hub_, socket = std::move(socket), why = std::string(reason)] {
    // Unless the application closed it already (Disconnect, Stop) and the id went with it.
    if (!socket->Connected()) return;
    hub->sockets.erase(socket->Id());
    socket->Closed(why);
  });
}

void SocketClient::OnClose(const char* reason) {
  if (connectTimer_) connectTimer_->cancel();
  pending_.reset();
  attachments_.clear();
  skipBinary_ = 0;
  DropSocket(reason);
}

void SocketClient::ServerDisconnect() {
  if (!socket_) return;
  engine_.SendMessage(EncodeSocket({SocketType::Disconnect, "/", std::nullopt, "", 0}));
  engine_.Close(reason::kServerDisconnect);
}

}  // namespace sio::srv
