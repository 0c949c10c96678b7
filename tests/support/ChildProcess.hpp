#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sos::test {

// A program run by a test with its stdin and stdout on pipes. Found on PATH when the name has
// no slash. Its stdout is read here line by line with a deadline, or handed over whole
// (TakeStdout) to be read some other way, e.g. on an io_context. Killed (SIGKILL) and reaped on
// destruction if still running. Not a general process library: no environment or working
// directory of its own, no stderr capture.
class ChildProcess {
 public:
  // Where the child's stderr goes: the test's own (so a peer's complaints show in the test
  // log), or nowhere.
  enum class Stderr { kShared, kDiscarded };

  explicit ChildProcess(const std::vector<std::string>& argv, Stderr stderrTo = Stderr::kShared);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  const std::string& Error() const { return error_; }

  // The next whole line of stdout, waiting up to `timeout`; nothing on timeout or end of output.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  // Our end of the child's stdout; the caller owns it from here (-1 once taken). ReadLine has
  // nothing more to give afterwards.
  int TakeStdout();
  // Writes all of `text` to the child's stdin; false once the child is gone or stdin is closed.
  bool Write(std::string_view text);
  void CloseStdin();
  void Signal(int signal) const;
  // Waits for the exit (after reading stdout to its end, unless it was taken); the exit code, or
  // nothing on timeout or death by signal.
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

}  // namespace sos::test
