#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace sio {

class ServerSocket;

// A handle on a connected ServerSocket that the application may keep as long as it likes: once
// the socket is gone every call is a harmless no-op. It never keeps a session alive. Use it on
// the io_context's thread only, like everything of sio::Server.
class SocketRef {
 public:
  SocketRef() = default;

  // The socket id, still readable after the socket is gone; empty for a default handle.
  const std::string& Id() const { return id_; }
  bool Connected() const;
  void Emit(std::string_view event) const;
  void Emit(std::string_view event, const std::vector<nlohmann::ordered_json>& args) const;
  // Takes the values over (see ServerSocket::Emit).
  void Emit(std::string_view event, std::vector<nlohmann::ordered_json>&& args) const;
  void Disconnect() const;

  friend bool operator==(const SocketRef& a, const SocketRef& b) { return a.id_ == b.id_; }

 private:
  friend class ServerSocket;
  SocketRef(std::weak_ptr<ServerSocket> socket, std::string id) : socket_(std::move(socket)), id_(std::move(id)) {}

  std::weak_ptr<ServerSocket> socket_;
  std::string id_;
};

}  // namespace sio
