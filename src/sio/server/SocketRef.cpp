/*
 * Forwards each call to the ServerSocket behind the weak pointer, if it still exists. The locked
 * pointer stays in a local until the call returns, so the socket cannot be destroyed halfway
 * through its own method.
 */
#include "sio/server/SocketRef.hpp"

#include <nlohmann/json.hpp>

#include "sio/server/ServerSocket.hpp"

namespace sio {

bool SocketRef::Connected() const {
  auto socket = socket_.lock();
  return socket && socket->Connected();
}

void SocketRef::Emit(std::string_view event) const {
  if (auto socket = socket_.lock()) socket->Emit(event);
}

void SocketRef::Emit(std::string_view event, const std::vector<nlohmann::ordered_json>& args) const {
  if (auto socket = socket_.lock()) socket->Emit(event, args);
}

void SocketRef::Emit(std::string_view event, std::vector<nlohmann::ordered_json>&& args) const {
  if (auto socket = socket_.lock()) socket->Emit(event, std::move(args));
}

void SocketRef::Disconnect() const {
  if (auto socket = socket_.lock()) socket->Disconnect();
}

}  // namespace sio
