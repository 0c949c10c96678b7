/*
 * Starts a program with pipes as its stdin and stdout, then feeds, signals and reaps it. If the
 * start fails, pid_ and both descriptors stay -1, and the other methods test for that, so they do
 * nothing. Once reaped_ is set, kill() and waitpid() are no longer called, because the system may
 * give the pid to another process.
 */
#include "ChildProcess.hpp"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sio::test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  int in[2];
  int out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copies the child keeps.
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copies of these ends. If ours stayed open, reading its stdout would
  // never reach end of file.
  close(in[0]);
  close(out[1]);
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    return;
  }
  pid_ = pid;
  stdin_ = in[1];
  stdout_ = out[0];
  // A peer that died must not kill the test with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
  CloseStdin();
  if (stdout_ >= 0) close(stdout_);
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

int ChildProcess::TakeStdout() {
  const int fd = stdout_;
  stdout_ = -1;
  return fd;
}

bool ChildProcess::Write(const std::string& text) {
  std::size_t done = 0;
  // A pipe may accept only part of the text, so each write continues from `done`.
  while (stdin_ >= 0 && done < text.size()) {
    const ssize_t n = write(stdin_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return stdin_ >= 0;
}

void ChildProcess::CloseStdin() {
  if (stdin_ >= 0) close(stdin_);
  stdin_ = -1;
}

void ChildProcess::Kill(int signal) {
  if (pid_ > 0 && !reaped_) kill(pid_, signal);
}

bool ChildProcess::Reap() {
  if (pid_ <= 0 || reaped_) return reaped_;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs.
  if (waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
  return reaped_;
}

}  // namespace sio::test
