#pragma once

#include <sys/types.h>

#include <string>

namespace visualtest {

// A private X server (Xvfb) for one test process: it picks a free display number itself and says
// which once it accepts clients, so no test guesses numbers or waits for a socket to appear.
// Stopped (and waited for) when the object goes away.
class VirtualDisplay {
 public:
  VirtualDisplay(int width, int height);
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  ~VirtualDisplay();

  bool Running() const { return !name_.empty(); }
  // ":N", for DISPLAY.
  const std::string& Name() const { return name_; }
  const std::string& Error() const { return error_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  std::string error_;
};

}  // namespace visualtest
