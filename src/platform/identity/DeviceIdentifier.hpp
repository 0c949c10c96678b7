#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A device identifier that names one installation of the game yet says nothing about the machine:
// the SHA-256, in hex, of the operating system's machine id, the application id and the data
// folder the game keeps its files in. Two data folders on one machine are two installations, so
// two games started side by side sign in as two players; the same folder always gives the same id.
// The raw machine id never leaves this class. A machine without an id gets one from the host name,
// which is stable enough for a desktop and still hashed. It is not a secret: anyone who knows the
// three inputs can compute it.
class DeviceIdentifier {
 public:
  // Without a data folder (a game that keeps nothing on disk): machine and application only.
  static std::string Derive(std::string_view machineId, std::string_view applicationId);
  static std::string Derive(std::string_view machineId, std::string_view applicationId, std::string_view dataFolder);
  // The folder as one text per place on disk: absolute, normalised, symbolic links resolved where
  // the folder exists, no trailing separator. Empty stays empty.
  static std::string FolderKey(std::string_view dataFolder);
  // The first readable, non-empty id among the files (trimmed); empty when none.
  static std::string ReadMachineId(const std::vector<std::string>& candidates);
  // The usual places on Linux.
  static std::vector<std::string> DefaultSources();
  // Derive(ReadMachineId(DefaultSources()) or the host name, applicationId, FolderKey(dataFolder)).
  static std::string ForThisMachine(std::string_view applicationId, std::string_view dataFolder);
};

}  // namespace platform
