/*
 * Starts the server program as a child process, learns its ports from what it writes, and collects
 * its later output. WaitReady has to succeed before the port and URL mean anything; it reads
 * stdout itself up to the "listening on" line and then hands the pipe to a thread running Drain,
 * which fills output_ under mutex_. Wait and the destructor join that thread, which ends when the
 * pipe does. FreePort and RunToEnd work without a ServerProcess.
 */
#include "ServerProcess.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>

namespace server::contract {

std::string ServerProgram() { return SOS_SERVER_BIN; }

std::uint16_t FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname then reads the choice back into
  // `address`.
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  // The socket is closed before the result is looked at, so the throw below leaks no descriptor
  // and the port is released for the server to bind.
  close(fd);
  if (!ok) throw std::runtime_error("no free port");
  return ntohs(address.sin_port);
}

std::pair<int, std::string> RunToEnd(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  sos::test::ChildProcess child(argv);
  // A program that cannot be started gives -1 with the start error in the place of its output.
  if (!child.Started()) return {-1, child.Error()};
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (auto line = child.ReadLine(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())))
    out += *line + "\n";
  // The timeout covers the reading; the exit gets two seconds of its own, and no exit code within
  // them becomes -1.
  const auto code = child.Wait(std::chrono::milliseconds(2000));
  return {code.value_or(-1), out};
}

ServerProcess::ServerProcess(Options options) : options_(std::move(options)) {
  // With a log to read it from, the server picks its own free admin port (no race with other
  // tests for a port picked here); without one, a port free right now is passed.
  if (options_.adminPort == 0 && options_.logFile.empty()) options_.adminPort = FreePort();
  // The game port is left to the server, which is why WaitReady has to read it from the output.
  std::vector<std::string> argv{ServerProgram(), "--port", "0", "--data", options_.data.string(),
                                "--admin-port", std::to_string(options_.adminPort)};
  if (options_.config) {
    argv.push_back("--config");
    argv.push_back(options_.config->string());
  }
  argv.insert(argv.end(), options_.extraArgs.begin(), options_.extraArgs.end());
  if (!options_.logFile.empty()) {
    // The shell only redirects stderr and then becomes the server: same process, same signals.
    argv.insert(argv.begin(), {"/bin/sh", "-c", "log=$1; shift; exec \"$@\" 2>>\"$log\"", "sh", options_.logFile.string()});
  }
  spawned_ = std::chrono::steady_clock::now();
  process_ = std::make_unique<sos::test::ChildProcess>(argv);
  if (!process_->Started()) error_ = process_->Error();
}

ServerProcess::~ServerProcess() {
  process_.reset();  // kills it; the drain thread then sees the end of its output
  if (drain_.joinable()) drain_.join();
}

bool ServerProcess::WaitReady(std::chrono::milliseconds timeout) {
  if (!process_->Started()) return false;
  // The time counts from the start of the process, not from this call, so work done in between
  // uses up part of the timeout.
  const auto deadline = spawned_ + timeout;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    auto line = process_->ReadLine(left.count() > 0 ? left : std::chrono::milliseconds(0));
    if (!line) {
      error_ = "no \"listening on\" line from " + ServerProgram();
      return false;
    }
    const auto at = line->find("listening on ");
    if (at == std::string::npos) continue;
    const auto colon = line->rfind(':');
    try {
      port_ = static_cast<std::uint16_t>(std::stoi(line->substr(colon == std::string::npos ? at + 13 : colon + 1)));
    } catch (const std::exception&) {
      port_ = 0;
    }
    if (port_ == 0) {
      error_ = "no port in: " + *line;
      return false;
    }
    startTime_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - spawned_);
    if (options_.adminPort == 0) {
      // The start line of the log: "... admin port N ..."; the last one, should the log file
      // hold earlier runs too.
      static const std::regex kAdmin("admin port ([0-9]+)");
      const std::string log = Log();
      for (auto it = std::sregex_iterator(log.begin(), log.end(), kAdmin); it != std::sregex_iterator(); ++it)
        options_.adminPort = static_cast<std::uint16_t>(std::stoi((*it)[1]));
      if (options_.adminPort == 0) {
        error_ = "no admin port in the server's log";
        return false;
      }
    }
    // This has to be the last step: TakeStdout hands the descriptor to the thread, and Drain
    // closes it, so process_ is not asked for lines after this.
    drain_ = std::thread([this, fd = process_->TakeStdout()] { Drain(fd); });
    return true;
  }
}

void ServerProcess::Drain(int fd) {
  std::string pending;
  char buffer[4096];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    // A read can end in the middle of a line, so just the finished lines move on: "a\nb" stores
    // "a" and keeps "b" until its newline arrives.
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      std::lock_guard lock(mutex_);
      output_.push_back(pending.substr(0, end));
    }
  }
  close(fd);
}

std::string ServerProcess::Log() const {
  if (options_.logFile.empty()) return {};
  std::ifstream in(options_.logFile);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ServerProcess::Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void ServerProcess::Signal(int signal) { process_->Signal(signal); }

std::optional<int> ServerProcess::Wait(std::chrono::milliseconds timeout) {
  auto code = process_->Wait(timeout);
  // Once the thread is joined no more lines are added, so Output() is final.
  if (drain_.joinable()) drain_.join();
  return code;
}

std::vector<std::string> ServerProcess::Output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

}  // namespace server::contract
