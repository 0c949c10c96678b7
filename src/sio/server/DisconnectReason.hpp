#pragma once

namespace sio::reason {

// The reasons a ServerSocket's disconnect handler is given; the official server's wording.
inline constexpr const char* kClientDisconnect = "client namespace disconnect";
inline constexpr const char* kServerDisconnect = "server namespace disconnect";
inline constexpr const char* kTransportClose = "transport close";
inline constexpr const char* kTransportError = "transport error";
inline constexpr const char* kPingTimeout = "ping timeout";
inline constexpr const char* kParseError = "parse error";
inline constexpr const char* kForcedClose = "forced close";
inline constexpr const char* kServerShutdown = "server shutting down";

}  // namespace sio::reason
