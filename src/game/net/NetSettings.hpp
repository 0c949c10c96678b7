#pragma once

#include <string_view>

namespace game {

// Where the game finds its server, built in as settings (no configuration file is read). The live
// server is the bundled sos-server on this machine by default; `--server URL` replaces the chosen
// address at start.
struct NetSettings {
  static constexpr std::string_view kLiveHost = "127.0.0.1";
  static constexpr int kLivePort = 3050;
  static constexpr std::string_view kLocalHost = "127.0.0.1";  // a development server
  static constexpr int kLocalPort = 3030;

  // Seconds of game time a reachability check may take before it counts as a time-out.
  static constexpr double kCheckTimeout = 5.0;
  static constexpr int kCheckAttempts = 3;
  // The connectivity watch, and the asking behind the connection-lost panel: the pause between
  // checks, and the deadline of one check.
  static constexpr double kWatchPause = 5.0;
  static constexpr double kWatchTimeout = 10.0;
  // How long ConnectPlayer waits after each opening of the connection.
  static constexpr double kOpenWait = 3.0;
  // A sent request keeps the headless clock paced until the next server message or this long.
  static constexpr double kAnswerWait = 2.0;
};

}  // namespace game
