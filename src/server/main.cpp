// sos-server: the game server of SOS Quorvel. `sos-server [flags]` serves the game on one port
// (HTTP "/" and Socket.IO) and the admin requests on a loopback port; `sos-server admin ...`
// talks to a running server. See the README for the flags and the config file.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "server/admin/AdminClient.hpp"
#include "server/app/ServerProgram.hpp"
#include "server/core/CommandLine.hpp"
#include "server/core/DataFolder.hpp"
#include "server/core/ServerConfig.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto line = server::ParseCommandLine(args);
  if (!line) {
    std::cerr << "sos-server: " << line.error().message << "\n" << server::CommandLineUsage();
    return 2;
  }
  if (line->mode == server::CommandLine::Mode::Help) {
    std::cout << server::CommandLineUsage();
    return 0;
  }
  if (line->mode == server::CommandLine::Mode::Admin) {
    const std::filesystem::path data = line->dataFolder.empty() ? server::DefaultDataFolder() : std::filesystem::path(line->dataFolder);
    std::string token;
    try {
      token = server::ReadSecret(data / "admin.token");
    } catch (const server::DataFolderError& e) {
      std::cerr << "sos-server admin: " << e.what() << " (is the server's data folder right?)\n";
      return 3;
    }
    std::uint16_t port = server::kDefaultAdminPort;
    if (line->adminPort) {
      port = *line->adminPort;
    } else if (std::ifstream saved(data / "admin.port"); saved) {
      unsigned number = 0;
      if (saved >> number && number > 0 && number <= 65535) port = static_cast<std::uint16_t>(number);
    }
    return server::RunAdminCommand(line->adminArgs, port, token);
  }
  return server::ServerProgram(*line).Serve();
}
