#include "server/core/LogWriter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace server::test {
namespace {

// Both ends of a pipe, closed with the test.
struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  void CloseWriteEnd() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "a line cut short";
  return lines;
}

// A log nobody drains (a pipe whose reader stopped) must never hold up whoever logs: the writer's
// thread is stuck in write(), the queue fills behind it, and every line past it is dropped and
// counted at once. When the pipe drains again, what was queued comes out whole and in order,
// followed by the count of what was lost.
TEST(LogWriter, AStuckDescriptorCostsDroppedLinesNeverAWait) {
  Pipe pipe;
  LogWriter writer(pipe.fds[1], 8 * 1024);
  const std::string filler(200, 'x');
  constexpr int kRefusals = 100;
  int accepted = 0;
  int refused = 0;
  // Bounded: far more than a pipe's buffer (64 KiB by default, 1 MiB at most) and the queue hold.
  for (int i = 0; i < 100000 && refused < kRefusals; ++i) {
    if (writer.Submit(LogLevel::Info, std::to_string(accepted) + " " + filler)) {
      ASSERT_EQ(refused, 0) << "a line taken after one was dropped: nothing was written meanwhile";
      ++accepted;
    } else {
      ++refused;
    }
  }
  ASSERT_EQ(refused, kRefusals);
  EXPECT_EQ(writer.Dropped(), static_cast<std::uint64_t>(kRefusals));

  std::string out;
  std::thread reader([&] {
    char buffer[65536];
    for (ssize_t n; (n = ::read(pipe.fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  });
  writer.Stop(std::chrono::seconds(20));
  pipe.CloseWriteEnd();
  reader.join();

  const auto lines = Lines(out);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(accepted) + 1);
  for (int i = 0; i < accepted; ++i) {
    // "2027-01-03T16:00:00Z info <i> xxx..."
    ASSERT_EQ(lines[i].size(), 21 + 5 + std::to_string(i).size() + 1 + filler.size()) << lines[i];
    EXPECT_EQ(lines[i].substr(21, 5 + std::to_string(i).size() + 1), "info " + std::to_string(i) + " ") << lines[i];
  }
  EXPECT_NE(lines.back().find(" warning 100 log lines dropped"), std::string::npos) << lines.back();
  // Stopped: later lines are refused, and a second Stop() is harmless.
  EXPECT_FALSE(writer.Submit(LogLevel::Error, "late"));
  writer.Stop(std::chrono::seconds(0));
}

// A program's start lines are in the log before it says it listens: Flush() returns once what was
// queued is written.
TEST(LogWriter, FlushReturnsOnceTheQueuedLinesAreWritten) {
  Pipe pipe;
  LogWriter writer(pipe.fds[1]);
  EXPECT_TRUE(writer.Submit(LogLevel::Info, "started: game port 1"));
  EXPECT_TRUE(writer.Submit(LogLevel::Warning, "second"));
  ASSERT_TRUE(writer.Flush(std::chrono::seconds(20)));
  // Written already: one read of the pipe finds both (well under its buffer, never split).
  char buffer[4096];
  const ssize_t n = ::read(pipe.fds[0], buffer, sizeof buffer);
  ASSERT_GT(n, 0);
  const auto lines = Lines(std::string(buffer, static_cast<std::size_t>(n)));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(20), " info started: game port 1");
  EXPECT_EQ(lines[1].substr(20), " warning second");
}

}  // namespace
}  // namespace server::test
