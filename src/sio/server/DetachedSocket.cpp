/*
 * Runs a ServerSocket with an empty session pointer, so emitted events go to a sink callback
 * instead of a connection. Deliver feeds events in through Dispatch, and End, also called by the
 * destructor, closes the socket.
 */
#include "sio/server/DetachedSocket.hpp"

#include <nlohmann/json.hpp>

#include "sio/server/DisconnectReason.hpp"

namespace sio {

DetachedSocket::DetachedSocket(std::string id, Sent sent)
    : socket_(std::make_shared<ServerSocket>(ServerSocket::Key{}, std::move(id), nlohmann::ordered_json::object(),
                                             "detached", std::weak_ptr<srv::EngineSession>{})) {
  // A sink that drops everything still marks the socket as detached.
  socket_->detachedSink_ = sent ? std::move(sent) : [](std::string_view, const ServerSocket::Args&) {};
}

// A later call replaces the earlier callback.
void DetachedSocket::OnLog(std::function<void(const std::string& line)> log) { socket_->detachedLog_ = std::move(log); }

DetachedSocket::~DetachedSocket() { End(reason::kTransportClose); }

void DetachedSocket::Deliver(const std::string& event, const ServerSocket::Args& args) {
  // Events arriving after the close stop here and never reach Dispatch.
  if (socket_->Connected()) socket_->Dispatch(event, args, std::nullopt);
}

void DetachedSocket::End(const std::string& reason) { socket_->Closed(reason); }

}  // namespace sio
