#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"

namespace app {

// What the command line asked for. Parsing never exits: errors come back as text for main to print.
struct CommandLine {
  bool headless = false;
  bool drive = false;
  bool verbose = false;
  bool help = false;
  std::string dataDir;                // empty: preferences and files kept in memory only
  std::string assetsDir;              // empty: the game's own assets folder
  std::optional<std::uint32_t> seed;  // none: the random source seeds itself
  // The window; with --headless, when given, the screen's size in pixels (otherwise 720 x 1280).
  int windowWidth = 405;               // points
  int windowHeight = 720;
  bool windowSizeGiven = false;
  std::optional<engine::Rect> safeArea;  // pixels from the lower left; none: the whole window
  std::string screenshot;              // save the window here after `after` seconds of game time, then exit
  double after = 0.0;
  std::string driveFile;               // driver commands run first, answers on standard output
  std::string server;                  // the game server's base address; empty: the built-in one
  std::string adNetwork;               // the ad network's address for finished videos; empty: none
  std::string renderer = "auto";       // the window's drawing: auto, gpu or software
  std::string error;                  // set when the arguments make no sense

  static CommandLine Parse(const std::vector<std::string>& arguments);
  static const char* Usage();
};

}  // namespace app
