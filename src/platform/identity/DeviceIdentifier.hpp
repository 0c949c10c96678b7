#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A device identifier that names one installation of the game yet says nothing about the machine.
// The server signs a guest in on this id alone, so it must not be computable by others: a new
// installation's id is the SHA-256, in hex, of the operating system's machine id, the application
// id, the data folder and 32 random bytes, made at its first start and kept in the folder's
// `device.id` (owner-only). A folder that already held files before that file existed keeps the id
// it has always signed in with, the same hash without the random part (so no player loses an
// account), stored there at its first use. Two data folders on one machine are two installations,
// so two games started side by side sign in as two players; the guest account is bound to its
// folder. The raw machine id never leaves this class; a machine without one hashes its host name.
// Not an encryption of anything: copying the folder copies the account.
class DeviceIdentifier {
 public:
  // The file in the data folder that holds the id.
  static constexpr const char* kFileName = "device.id";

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
  // The id kept in the folder's device.id; made (and the folder with it) and kept when there is
  // none: random for a folder that held nothing, else Derive(machineId, applicationId,
  // FolderKey(dataFolder)). When the id cannot be kept (a read-only folder) that derived one is
  // the answer, stable from run to run. Without a folder: Derive(machineId, applicationId).
  static std::string ForInstallation(std::string_view machineId, std::string_view applicationId,
                                     std::string_view dataFolder);
  // ForInstallation with ReadMachineId(DefaultSources()), or the host name.
  static std::string ForThisMachine(std::string_view applicationId, std::string_view dataFolder);
};

}  // namespace platform
