/*
 * Starts redis-server as a child process and talks to it in short loopback exchanges. The
 * constructor only launches it, so WaitReady should succeed before a test relies on Ask. Each Ask
 * opens a new connection, so the password is sent again every time and no connection state carries
 * over between commands.
 */
#include "support/RedisInstance.hpp"

#include "support/LoopbackPort.hpp"

namespace sos::test {

RedisInstance::RedisInstance(const std::filesystem::path& folder) : RedisInstance(folder, FreeLoopbackPort()) {}

RedisInstance::RedisInstance(const std::filesystem::path& folder, std::uint16_t port, std::string password)
    : port_(port), password_(std::move(password)) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> argv{"redis-server", "--port", std::to_string(port_), "--bind", "127.0.0.1", "--save", "",
                                "--appendonly", "no", "--dir", folder.string(), "--loglevel", "warning"};
  if (!password_.empty()) argv.insert(argv.end(), {"--requirepass", password_});
  process_ = std::make_unique<ChildProcess>(argv, ChildProcess::Stderr::kDiscarded);
  if (!process_->Started()) error_ = process_->Error();
}

RedisInstance::~RedisInstance() = default;

bool RedisInstance::WaitReady(std::chrono::milliseconds timeout) {
  if (!process_->Started()) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Ask removes the AUTH reply, so PONG stands at the front with or without a password.
    if (Ask("PING").starts_with("+PONG")) return true;
    // Not up yet: its output says why if it failed.
    if (process_->ReadLine(std::chrono::milliseconds(50))) continue;
  }
  error_ = "redis-server on port " + std::to_string(port_) + " did not answer PING";
  return false;
}

std::string RedisInstance::Ask(const std::string& command) const {
  // QUIT after the command: the server closes, so the answer is read to its end.
  const std::string auth = password_.empty() ? "" : "AUTH " + password_ + "\r\n";
  std::string answer = AskLoopback(port_, auth + command + "\r\nQUIT\r\n", std::chrono::milliseconds(2000));
  // With a password, PING brings back +OK, +PONG and +OK, each on its own line. The first, 5 bytes
  // with its line end, goes here; the last answers QUIT and is cut below, which leaves the +PONG
  // line.
  if (!auth.empty() && answer.starts_with("+OK\r\n")) answer.erase(0, 5);
  const auto quit = answer.rfind("+OK\r\n");
  if (quit != std::string::npos && quit + 5 == answer.size()) answer.resize(quit);
  return answer;
}

}  // namespace sos::test
