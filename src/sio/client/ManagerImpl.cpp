/*
 * Runs the client's connection as a state machine: Connecting, AwaitOpen, AwaitConnect, Connected,
 * with Waiting between attempts and Idle at rest. StartLink makes a transport, whose reports move
 * the phase on, through the Engine.IO open packet and then the namespace connect answer. Losses
 * and protocol errors meet in Drop, which tears the link down, chooses between a retry and Idle,
 * and only then reports. A generation counter, raised at each start and teardown, disarms timer
 * handlers left over from an earlier link.
 */
#include "sio/client/ManagerImpl.hpp"

#include <algorithm>
#include <exception>

#include "sio/codec/JsonText.hpp"

namespace sio {

namespace asio = boost::asio;
using boost::system::error_code;
using Json = nlohmann::ordered_json;

// Ends the session like Close but silently: the owner is cleared before the teardown and no
// OnDisconnect is posted. The disconnect packet must be sent first, since TearDown releases the
// link.
void Manager::Impl::Detach() {
  const bool connected = phase_ == Phase::Connected;
  if (connected && link_) link_->Send(EngineMessage(SocketPacket{SocketType::Disconnect, "/", {}, "", 0}));
  owner_ = nullptr;
  TearDown(true);
  phase_ = Phase::Idle;
  pending_.clear();
  handlers_.clear();
}

void Manager::Impl::Open() {
  // Waiting also returns here: a retry is already scheduled, and its attempt count is left alone.
  if (phase_ != Phase::Idle) return;
  attempts_ = 0;
  StartLink();
}

void Manager::Impl::Close() {
  if (phase_ == Phase::Idle) return;
  // Read before the phase changes, because only a Connected socket sends the disconnect packet and
  // reports OnDisconnect.
  const bool connected = phase_ == Phase::Connected;
  if (connected && link_) link_->Send(EngineMessage(SocketPacket{SocketType::Disconnect, "/", {}, "", 0}));
  TearDown(true);
  phase_ = Phase::Idle;
  pending_.clear();
  // Posted rather than called, so the handler does not run inside the caller's Close.
  if (connected) Post([](Manager& m) { Invoke(m.OnDisconnect, std::string("io client disconnect")); });
}

ConnectionState Manager::Impl::State() const {
  switch (phase_) {
    case Phase::Idle:
      return ConnectionState::Closed;
    case Phase::Connected:
      return ConnectionState::Open;
    // Waiting between two attempts counts as Opening too, which is why Emit buffers then instead
    // of refusing.
    default:
      return ConnectionState::Opening;
  }
}

// True means sent or buffered, not delivered. A buffered event meets the size limit only when it
// is flushed, since the limit comes from the server's handshake; a refusal then shows up in
// OnError alone.
bool Manager::Impl::Emit(std::string_view event, const Args& args) {
  if (IsReservedEvent(event)) return Refuse("cannot emit reserved event '" + std::string(event) + "'");
  if (phase_ == Phase::Idle) return Refuse("cannot emit '" + std::string(event) + "': not connected");
  std::vector<std::string> texts;
  texts.reserve(args.size());
  for (const Json& arg : args) texts.push_back(DumpJson(arg));
  std::string payload = EncodeEventPayload(event, texts);
  if (phase_ != Phase::Connected) {
    // Like the official client: held until the server accepts the namespace connect.
    pending_.push_back(std::move(payload));
    return true;
  }
  return SendEvent(payload);
}

void Manager::Impl::OnLinkUp() {
  // The link bounds its own connecting by the timeouts in its settings; from here on the step
  // timer takes over.
  phase_ = Phase::AwaitOpen;
  ArmStep("the open packet");
}

void Manager::Impl::OnLinkFrame(std::string frame, bool binary) {
  if (binary) {
    // These are the attachments of a packet already dropped. After one announcing 2 attachments,
    // the next two binary frames are swallowed and a third ends the connection.
    if (skipBinary_ > 0) {
      --skipBinary_;
      return;
    }
    return Drop("parse error", "unexpected binary frame", true);
  }
  Decoded<EnginePacket> decoded = DecodeEngineText(frame);
  if (!decoded) return Drop("parse error", "parse error: " + decoded.error().message, true);
  EnginePacket& packet = *decoded;
  switch (packet.type) {
    case EngineType::Open:
      return OnOpenPacket(packet.data);
    case EngineType::Ping:
      if (phase_ == Phase::AwaitOpen) return Drop("parse error", "parse error: ping before the open packet", true);
      // The pong carries the ping's data back, and each ping restarts the wait for the next one.
      link_->Send(EncodeEngine(EnginePacket{EngineType::Pong, packet.data, false}));
      ArmPing();
      return;
    case EngineType::Close:
      return Drop("transport close", "the server closed the session", true);
    case EngineType::Message:
      if (phase_ == Phase::AwaitOpen) return Drop("parse error", "parse error: message before the open packet", true);
      return OnMessage(packet.data);
    case EngineType::Pong:  // we never ping; a stray answer is harmless
    case EngineType::Upgrade:
    case EngineType::Noop:
      return;
  }
}

void Manager::Impl::OnLinkDown(const LinkFailure& failure) {
  Drop(failure.closedByPeer ? "transport close" : "transport error", failure.message, true);
}

// Posts the message to OnError and returns false, so that Emit and SendEvent can return the
// refusal directly.
bool Manager::Impl::Refuse(std::string message) {
  Post([message = std::move(message)](Manager& m) { Invoke(m.OnError, message); });
  return false;
}

// Puts the Socket.IO packet inside an Engine.IO message: a bare connect packet `0` becomes `40`.
std::string Manager::Impl::EngineMessage(const SocketPacket& packet) {
  return EncodeEngine(EnginePacket{EngineType::Message, EncodeSocket(packet), false});
}

void Manager::Impl::StartLink() {
  // A bad URL, bad auth or a transport that cannot be made ends in Idle without a retry.
  if (!url_) {
    phase_ = Phase::Idle;
    Refuse("invalid server URL '" + urlText_ + "'");
    return;
  }
  if (!options_.auth.empty()) {
    // Parsing without exceptions yields a discarded value on bad text, which fails the object test
    // as well.
    Json auth = Json::parse(options_.auth, nullptr, false);
    if (!auth.is_object()) {
      phase_ = Phase::Idle;
      Refuse("auth must be a JSON object");
      return;
    }
  }
  ++generation_;
  phase_ = Phase::Connecting;
  std::string path = options_.path;
  // A path given as `socket.io/` becomes `/socket.io/`.
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  LinkSettings settings;
  settings.url = *url_;
  settings.target = url_->Prefix() + path + "?EIO=4&transport=websocket";
  settings.connectTimeout = options_.connectTimeout;
  settings.handshakeTimeout = options_.handshakeTimeout;
  settings.readMessageMax = options_.maxIncomingMessage;
  settings.verifyPeer = options_.tlsVerify;
  std::string error;
  link_ = maker_->Make(std::move(settings), error);
  if (!link_) {
    phase_ = Phase::Idle;
    Refuse(error);
    return;
  }
  link_->Start(this);
}

// Leaves phase_, attempts_ and pending_ to the caller, so Drop can keep buffered emits across a
// retry.
void Manager::Impl::TearDown(bool graceful) {
  // Cancelling cannot recall a timer handler already queued with success; the changed generation
  // makes it return without acting.
  ++generation_;
  stepTimer_.cancel();
  pingTimer_.cancel();
  reconnectTimer_.cancel();
  if (link_) {
    if (graceful)
      link_->Shutdown();
    else
      link_->Abort();
    link_.reset();
  }
  id_.clear();
  engineId_.clear();
  skipBinary_ = 0;
}

// A Connected socket reports `reason` through OnDisconnect; before that, `detail` goes to OnError.
// The phase is settled before either call, so a handler may call Open or Close.
void Manager::Impl::Drop(const std::string& reason, const std::string& detail, bool mayReconnect, bool graceful) {
  const bool connected = phase_ == Phase::Connected;
  TearDown(graceful);
  // With reconnectionAttempts at 3, attempts_ values 0, 1 and 2 allow a retry and 3 ends in Idle;
  // zero or less means no limit.
  const bool retry = mayReconnect && options_.reconnection &&
                     (options_.reconnectionAttempts <= 0 || attempts_ < options_.reconnectionAttempts);
  if (retry) {
    phase_ = Phase::Waiting;
    ScheduleReconnect();
  } else {
    phase_ = Phase::Idle;
    pending_.clear();
  }
  if (connected)
    Call([&](Manager& m) { Invoke(m.OnDisconnect, reason); });
  else
    Call([&](Manager& m) { Invoke(m.OnError, detail); });
}

void Manager::Impl::ScheduleReconnect() {
  // attempts_ is passed before it is raised, so the first retry uses the undoubled delay. With the
  // defaults and a draw of 0.25, the deviation is 125 ms and the wait 875 ms; at attempts_ 3 the
  // result of 7000 ms is capped to 5000.
  const auto delay = ReconnectDelay(options_.reconnectionDelay,
                                    std::max(options_.reconnectionDelayMax, options_.reconnectionDelay),
                                    options_.randomizationFactor, attempts_, std::uniform_real_distribution<double>()(random_));
  ++attempts_;
  reconnectTimer_.expires_after(delay);
  reconnectTimer_.async_wait([self = shared_from_this(), generation = generation_](error_code ec) {
    if (ec || generation != self->generation_ || self->phase_ != Phase::Waiting) return;
    self->StartLink();
  });
}

// Setting a new expiry cancels the previous wait, so one timer serves the successive steps.
void Manager::Impl::ArmStep(std::string what) {
  stepTimer_.expires_after(options_.handshakeTimeout);
  stepTimer_.async_wait([self = shared_from_this(), generation = generation_, what = std::move(what)](error_code ec) {
    if (ec || generation != self->generation_) return;
    self->Drop("transport error", "timeout waiting for " + what, true);
  });
}

void Manager::Impl::ArmPing() {
  // The server pings, so silence is the sign of loss: an interval of 25 s and a timeout of 20 s
  // allow 45 s between pings.
  pingTimer_.expires_after(handshake_.pingInterval + handshake_.pingTimeout);
  pingTimer_.async_wait([self = shared_from_this(), generation = generation_](error_code ec) {
    if (ec || generation != self->generation_) return;
    self->Drop("ping timeout", "ping timeout", true);
  });
}

void Manager::Impl::OnOpenPacket(const std::string& data) {
  if (phase_ != Phase::AwaitOpen) return Drop("parse error", "parse error: unexpected open packet", true);
  Decoded<Handshake> decoded = DecodeHandshake(data);
  if (!decoded) return Drop("parse error", "parse error: " + decoded.error().message, true);
  // Stored before ArmPing, which reads its intervals; SendEvent later reads maxPayload from it.
  handshake_ = *decoded;
  engineId_ = handshake_.sid;
  phase_ = Phase::AwaitConnect;
  ArmPing();
  link_->Send(EngineMessage(SocketPacket{SocketType::Connect, "/", {}, options_.auth, 0}));
  ArmStep("the namespace connect answer");
}

void Manager::Impl::OnMessage(const std::string& text) {
  Decoded<SocketPacket> decoded = DecodeSocket(text);
  if (!decoded) {
    const CodecError* error = &decoded.error();
    if (!error->dropPacket) return Drop("parse error", "parse error: " + error->message, true);
    // Well-formed, and the official client would take it: only this packet goes.
    skipBinary_ = error->attachments;
    Call([&](Manager& m) { Invoke(m.OnError, "packet dropped: " + error->message); });
    return;
  }
  SocketPacket& packet = *decoded;
  if (packet.nsp != "/") return;  // we join the root namespace only
  switch (packet.type) {
    case SocketType::Connect:
      return OnConnectAnswer(packet.payload);
    case SocketType::ConnectError:
      return OnConnectError(packet.payload);
    case SocketType::Disconnect:
      // A disconnect by the server is not retried. The detail matters only before the namespace is
      // joined, when OnError reports it.
      if (phase_ != Phase::Connected) return Drop("io server disconnect", "the server closed the namespace", false, true);
      return Drop("io server disconnect", "", false, true);
    case SocketType::Event:
      // Events that arrive before the connect answer are ignored.
      if (phase_ == Phase::Connected) Dispatch(packet.payload);
      return;
    case SocketType::BinaryEvent:
    case SocketType::BinaryAck:
      skipBinary_ = packet.attachments;
      Call([](Manager& m) { Invoke(m.OnError, std::string("binary packets are not supported: packet dropped")); });
      return;
    case SocketType::Ack:  // we never ask for acknowledgements
      return;
  }
}

void Manager::Impl::OnConnectAnswer(const std::string& payload) {
  // A repeated connect answer is ignored, so the buffer is not flushed twice.
  if (phase_ != Phase::AwaitConnect) return;
  Json answer = payload.empty() ? Json() : Json::parse(payload, nullptr, false);
  const Json* sid = nullptr;
  if (answer.is_object())
    if (auto it = answer.find("sid"); it != answer.end() && it->is_string()) sid = &*it;
  if (!sid) return Drop("parse error", "the server speaks an older Socket.IO protocol (no sid in the connect answer)", false);
  stepTimer_.cancel();
  id_ = sid->get<std::string>();
  phase_ = Phase::Connected;
  // Reset only once the namespace is joined, so a server that accepts links but fails later still
  // meets growing delays.
  attempts_ = 0;
  // Like the official client: what was buffered goes out before OnConnect runs, so a handler
  // that emits or closes comes after it.
  std::vector<std::string> pending = std::move(pending_);
  pending_.clear();
  for (const std::string& event : pending) SendEvent(event);
  Call([](Manager& m) { Invoke(m.OnConnect); });
}

// The reason may be a JSON string or an object with a `message`: {"message":"full"} gives "connect
// refused: full". Other payloads, unreadable ones included, leave the plain text. The refusal is
// final, with no retry.
void Manager::Impl::OnConnectError(const std::string& payload) {
  Json error;
  std::string parseError;
  if (!ParseJson(payload, error, parseError)) error = nullptr;
  std::string message = "connect refused";
  if (error.is_string()) {
    message += ": " + error.get<std::string>();
  } else if (error.is_object()) {
    auto it = error.find("message");
    if (it != error.end() && it->is_string()) message += ": " + it->get<std::string>();
  }
  Drop("io server disconnect", message, false, true);
}

void Manager::Impl::Dispatch(const std::string& payload) {
  // The codec checked the shape: a non-empty array starting with a string.
  Json event;
  std::string error;
  if (!ParseJson(payload, event, error)) event = nullptr;
  if (!event.is_array() || event.empty() || !event[0].is_string()) return Drop("parse error", "parse error", true);
  const std::string name = event[0].get<std::string>();
  // For ["move",3] the name is "move" and the arguments are [3]; they are moved out of `event`,
  // which is not read again.
  Args args(std::make_move_iterator(event.begin() + 1), std::make_move_iterator(event.end()));
  if (!Call([&](Manager& m) { Guarded(name, [&] { Invoke(m.OnAny, name, args); }); })) return;
  // Looked up after OnAny has run, so an On or Off made there already counts for this event.
  auto it = handlers_.find(name);
  if (it == handlers_.end()) return;
  // Copied because the handler may replace or remove itself through On or Off while it is running.
  Handler handler = it->second;
  Call([&](Manager&) { Guarded(name, [&] { handler(args); }); });
}

bool Manager::Impl::SendEvent(const std::string& payload) {
  std::string frame = EngineMessage(SocketPacket{SocketType::Event, "/", {}, payload, 0});
  // The whole frame is measured, prefix included: `42["move",3]` is 12 bytes, so a limit of 12
  // passes it and 11 refuses it. A maxPayload of 0 means no limit, and a refusal leaves the
  // connection up.
  if (options_.checkMaxPayload && handshake_.maxPayload > 0 && frame.size() > handshake_.maxPayload)
    return Refuse("emit of " + std::to_string(frame.size()) + " bytes exceeds the server's limit of " +
                  std::to_string(handshake_.maxPayload));
  link_->Send(std::move(frame));
  return true;
}

}  // namespace sio
