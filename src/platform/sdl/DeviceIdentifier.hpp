#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::sdl {

// A device identifier that is stable for one machine and one application yet says nothing about
// the machine: the SHA-256 of the operating system's machine id and the application id, in hex.
// The raw machine id never leaves this class. A machine without an id gets one from the host name,
// which is stable enough for a desktop and still hashed.
class DeviceIdentifier {
 public:
  static std::string Derive(std::string_view machineId, std::string_view applicationId);
  // The first readable, non-empty id among the files (trimmed); empty when none.
  static std::string ReadMachineId(const std::vector<std::string>& candidates);
  // The usual places on Linux.
  static std::vector<std::string> DefaultSources();
  // Derive(ReadMachineId(DefaultSources()) or the host name, applicationId).
  static std::string ForThisMachine(std::string_view applicationId);
};

}  // namespace platform::sdl
