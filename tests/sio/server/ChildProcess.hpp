#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace sio::test {

// A child process with its stdin and stdout on pipes (stderr shared with the test, so a peer's
// complaints show in the test log). Killed and reaped when destroyed. Looks the program up on
// PATH.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // Our end of the child's stdout; the caller owns it from here (-1 once taken).
  int TakeStdout();
  // Writes all of `text` to the child's stdin; false once the child is gone.
  bool Write(const std::string& text);
  void CloseStdin();
  void Kill(int signal);
  // Reaps the child if it has exited; true once it has.
  bool Reap();

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  bool reaped_ = false;
};

}  // namespace sio::test
