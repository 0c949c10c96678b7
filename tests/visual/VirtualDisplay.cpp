/*
 * Starts Xvfb as a child process and blocks until it reports its display number through a pipe, so
 * construction leaves either a name or an error.
 */
#include "VirtualDisplay.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <vector>

namespace visualtest {

VirtualDisplay::VirtualDisplay(int width, int height) {
  int ready[2];
  if (pipe(ready) != 0) {
    error_ = "no pipe for the X server";
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    std::vector<std::string> args = {"Xvfb",    "-displayfd", std::to_string(ready[1]),
                                     "-screen", "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
                                     "-nolisten", "tcp",      "-noreset"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  // While the parent held this write end, the read loop would never see end of file if Xvfb exited
  // silently.
  close(ready[1]);
  // Xvfb writes the display number and a line break once it is ready; nothing at all if it fails.
  std::string number;
  char c = 0;
  while (read(ready[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(ready[0]);
  if (number.empty() || !std::isdigit(static_cast<unsigned char>(number.front()))) {
    error_ = "Xvfb did not start (is it installed? the setup script installs it)";
    return;
  }
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  // pid_ stays -1 when the pipe or fork failed, and kill(-1) would signal every process this user
  // may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace visualtest
