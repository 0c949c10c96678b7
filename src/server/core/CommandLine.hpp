#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Result.hpp"

namespace server {

// What the command line asks for. `sos-server [flags]` serves; `sos-server admin [flags] CMD ...`
// talks to a running server's admin port.
struct CommandLine {
  enum class Mode { Serve, Admin, Help };
  Mode mode = Mode::Serve;
  std::optional<std::uint16_t> port;
  std::optional<std::uint16_t> adminPort;
  std::string dataFolder;  // empty: the default folder
  std::string configFile;
  std::string web;  // --web DIR: the web client's folder; empty: the config's
  std::string redis;   // empty: the config's
  std::string nodeId;  // empty: the config's
  std::string tlsCert;  // empty: the config's
  std::string tlsKey;   // empty: the config's
  bool trustSocial = false;
  bool printConfig = false;
  bool verbose = false;
  // --store: where the state lives (a postgres:// URL); empty: the config's "store", else SQLite.
  std::string store;
  // Admin mode: the subcommand and its arguments.
  std::vector<std::string> adminArgs;
};

struct CommandLineError {
  std::string message;
};

// Reads argv; a CommandLineError's message says what is wrong.
base::Result<CommandLine, CommandLineError> ParseCommandLine(const std::vector<std::string>& args);
const char* CommandLineUsage();

}  // namespace server
