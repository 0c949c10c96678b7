/*
 * Starts a program with its stdin and stdout on pipes, then talks to it with blocking writes and
 * reads bounded by poll. Fill does the reading for both ReadLine and Wait and appends to buffer_,
 * so lines that arrive during Wait can still be read afterwards. A descriptor of -1 means closed
 * or handed over, and a pid_ of -1 means there is no process to signal or reap.
 */
#include "ChildProcess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace sos::test {
namespace {

// Stops at 0 once the deadline has passed, because poll takes a negative timeout as waiting
// without limit.
int MillisLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, Stderr stderrTo) {
  signal(SIGPIPE, SIG_IGN);  // a child that died must fail our writes, not kill the test
  if (argv.empty()) {
    error_ = "nothing to run";
    return;
  }
  int in[2];
  int out[2];
  // Close-on-exec keeps these ends out of other children. A stray copy of the write end would keep
  // this child from seeing the end of its stdin.
  if (pipe2(in, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  if (pipe2(out, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    close(in[0]);
    close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copies the child keeps.
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (stderrTo == Stderr::kDiscarded)
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The child starts with SIGPIPE at its default, as from a shell, whatever the test ignores.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const int rc = posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copies. If our copy of its stdout end stayed open, reading would never
  // reach end of file.
  close(in[0]);
  close(out[1]);
  stdinFd_ = in[1];
  stdoutFd_ = out[0];
  if (rc != 0) {
    // posix_spawnp returns the error number and may leave pid_ unspecified on failure, so it is
    // reset for Started and the destructor.
    pid_ = -1;
    error_ = "cannot start " + argv[0] + ": " + std::strerror(rc);
  }
}

ChildProcess::~ChildProcess() {
  CloseStdin();
  if (stdoutFd_ >= 0) close(stdoutFd_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

bool ChildProcess::Fill(int timeoutMs) {
  if (stdoutFd_ < 0 || ended_) return false;
  pollfd fd{stdoutFd_, POLLIN, 0};
  if (poll(&fd, 1, timeoutMs) <= 0) return false;
  char chunk[4096];
  const ssize_t n = read(stdoutFd_, chunk, sizeof chunk);
  // An interrupted read adds nothing but is not the end; true lets the caller try again with the
  // time it has left.
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) {
    ended_ = true;
    return false;
  }
  buffer_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // Buffered lines are served before any waiting. After a chunk "a\nb\nc", two calls give "a"
    // and "b", while "c" stays until its newline arrives.
    if (const std::size_t nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return line;
    }
    if (!Fill(MillisLeft(deadline))) return std::nullopt;
  }
}

int ChildProcess::TakeStdout() {
  const int fd = stdoutFd_;
  stdoutFd_ = -1;
  return fd;
}

bool ChildProcess::Write(std::string_view text) {
  while (stdinFd_ >= 0 && !text.empty()) {
    const ssize_t n = write(stdinFd_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // write may take only part of the text, so the loop goes on with the remainder.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return stdinFd_ >= 0;
}

void ChildProcess::CloseStdin() {
  if (stdinFd_ >= 0) close(stdinFd_);
  stdinFd_ = -1;
}

void ChildProcess::Signal(int signal) const {
  if (pid_ > 0) kill(pid_, signal);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Reading on keeps a child from blocking on a full stdout pipe, which would stop it from
  // exiting.
  while (!ended_ && stdoutFd_ >= 0) {
    if (MillisLeft(deadline) == 0) return std::nullopt;
    Fill(MillisLeft(deadline));
  }
  // Output closed (or read elsewhere): the process is exiting; reap it within the deadline.
  while (pid_ > 0) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Once reaped, the pid may be reused by the system, so it is forgotten before Signal or the
      // destructor could hit another process. A second Wait therefore returns nothing.
      pid_ = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return std::nullopt;
    }
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (MillisLeft(deadline) == 0) return std::nullopt;
    pollfd none{-1, 0, 0};
    poll(&none, 0, 5);  // between two checks of an exit already under way
  }
  return std::nullopt;
}

}  // namespace sos::test
