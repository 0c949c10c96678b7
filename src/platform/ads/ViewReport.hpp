#pragma once

#include <string>

namespace platform::ads {

// What a real video ad SDK does from the device when a rewarded video is watched to the end: it
// tells its ad network, which then calls the game server back with a signed callback, and the
// server pays. Here the network is the local ad-network simulator (tools/adsim in serve mode),
// asked with `GET <network>view?user=<viewer id>&event=<new view id>`. Nothing here signs
// anything: the secret is the network's and the server's, never the game's. With no network set
// (the default) a view is reported nowhere, as a real server's real network would not hear of it.
class ViewReport {
 public:
  // `url`: http://host:port/ of the simulator; empty: none.
  static void SetNetworkUrl(std::string url);
  static const std::string& NetworkUrl();
  // Reports one finished view of `gamerSid` on the game's network loop; a failure is a warning
  // (the view goes unpaid). Nothing when no network is set or the viewer is unknown.
  static void Send(const std::string& gamerSid);
};

}  // namespace platform::ads
