#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <nlohmann/json.hpp>

#include "sio/client/Backoff.hpp"
#include "sio/client/Transport.hpp"
#include "sio/client/Manager.hpp"
#include "sio/client/Url.hpp"
#include "sio/codec/Handshake.hpp"
#include "sio/codec/Packet.hpp"

namespace sio {

// The Engine.IO and Socket.IO state machine behind a Manager. It owns the current Link and the
// protocol timers; every asynchronous handler holds the Impl alive and carries the generation it
// was started in, so anything started before a Close, a loss or a reconnect falls silent.
class Manager::Impl final : public LinkListener, public std::enable_shared_from_this<Manager::Impl> {
 public:
  Impl(Manager& owner, boost::asio::io_context& io, std::string url, ManagerOptions options)
      : owner_(&owner),
        io_(io),
        urlText_(std::move(url)),
        url_(ParseUrl(urlText_)),
        options_(std::move(options)),
        stepTimer_(io),
        pingTimer_(io),
        reconnectTimer_(io),
        maker_(MakeTransportMaker(io, options_)) {}

  // The Manager is going away: leave politely, but report nothing from now on.
  void Detach();
  void Open();

  void Close();
  ConnectionState State() const;

  const std::string& Id() const { return id_; }
  const std::string& EngineId() const { return engineId_; }

  void On(std::string event, Handler handler) { handlers_[std::move(event)] = std::move(handler); }
  void Off(const std::string& event) { handlers_.erase(event); }

  bool Emit(std::string_view event, const Args& args);

  // ---- LinkListener ----

  void OnLinkUp() override;
  void OnLinkFrame(std::string frame, bool binary) override;

  void OnLinkDown(const LinkFailure& failure) override;

 private:
  using Json = nlohmann::ordered_json;
  enum class Phase { Idle, Connecting, AwaitOpen, AwaitConnect, Connected, Waiting };

  template <class Fn, class... A>
  static void Invoke(const Fn& fn, A&&... a) {
    // A copy: the handler may replace or destroy the original while it runs.
    Fn copy = fn;
    if (copy) copy(std::forward<A>(a)...);
  }

  // Runs a callback on the owner; false when the owner went away or the session moved on meanwhile.
  template <class Fn>
  bool Call(Fn&& fn) {
    if (!owner_) return false;
    auto keep = shared_from_this();
    const std::uint64_t generation = generation_;
    fn(*owner_);
    return owner_ && generation == generation_;
  }

  // For callbacks caused by a call into the Manager: they run later, from the io_context.
  template <class Fn>
  void Post(Fn fn) {
    boost::asio::post(io_, [weak = weak_from_this(), fn = std::move(fn)] {
      if (auto self = weak.lock())
        if (self->owner_) fn(*self->owner_);
    });
  }

  bool Refuse(std::string message);
  static std::string EngineMessage(const SocketPacket& packet);

  void StartLink();

  // Ends the current link and every timer; what was started before reports nothing.
  void TearDown(bool graceful);

  // The session ended for a reason other than Close(): report it, then maybe try again.
  void Drop(const std::string& reason, const std::string& detail, bool mayReconnect, bool graceful = false);
  void ScheduleReconnect();

  // A deadline on one protocol step (open packet, namespace answer).
  void ArmStep(std::string what);

  // The server pings every pingInterval; a link quiet for longer than that plus pingTimeout is dead.
  void ArmPing();
  void OnOpenPacket(const std::string& data);

  void OnMessage(const std::string& text);
  void OnConnectAnswer(const std::string& payload);

  void OnConnectError(const std::string& payload);
  void Dispatch(const std::string& payload);

  // Application code is not ours to trust with the connection: a throwing handler (say, a
  // get<std::string>() on a server's number) is reported through OnError naming the event, and
  // the link goes on with the next packet.
  template <class F>
  void Guarded(const std::string& event, F&& f) {
    std::string failure;
    try {
      f();
      return;
    } catch (const std::exception& e) {
      failure = "handler of event '" + event + "' threw: " + e.what();
    } catch (...) {
      failure = "handler of event '" + event + "' threw a non-standard exception";
    }
    // The handler may have destroyed the Manager before it threw.
    if (owner_) Invoke(owner_->OnError, failure);
  }

  bool SendEvent(const std::string& payload);

  Manager* owner_;
  boost::asio::io_context& io_;
  std::string urlText_;
  std::optional<Url> url_;
  ManagerOptions options_;
  std::shared_ptr<Transport> link_;
  Phase phase_ = Phase::Idle;
  std::uint64_t generation_ = 0;
  boost::asio::steady_timer stepTimer_;
  boost::asio::steady_timer pingTimer_;
  boost::asio::steady_timer reconnectTimer_;
  std::unique_ptr<TransportMaker> maker_;
  Handshake handshake_;
  std::string id_;
  std::string engineId_;
  std::vector<std::string> pending_;  // event payloads emitted before the namespace connect
  std::map<std::string, Handler, std::less<>> handlers_;
  int attempts_ = 0;
  std::minstd_rand random_{std::random_device{}()};  // the reconnection jitter only
  int skipBinary_ = 0;  // attachment frames of a refused binary packet still to come
};


}  // namespace sio
