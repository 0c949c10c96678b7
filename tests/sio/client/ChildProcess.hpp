#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sio::test {

// A program run by a test with its stdin and stdout on pipes (stderr is the test's). Found on
// PATH when the name has no slash. Killed (SIGKILL) and reaped on destruction if still running.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  const std::string& Error() const { return error_; }

  // The next whole line of stdout, waiting up to `timeout`; nothing on timeout or end of output.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  bool Write(std::string_view text);
  void CloseStdin();
  void Signal(int signal) const;
  // Waits for the exit after reading stdout to its end; the exit code, or nothing on timeout or
  // death by signal.
  std::optional<int> Wait(std::chrono::milliseconds timeout);

 private:
  bool Fill(int timeoutMs);  // reads what is there; false on timeout or end of output

  pid_t pid_ = -1;
  int stdinFd_ = -1;
  int stdoutFd_ = -1;
  bool ended_ = false;
  std::string buffer_;
  std::string error_;
};

}  // namespace sio::test
