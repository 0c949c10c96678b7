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
// thread ends up stuck in write(), the queue fills behind it, and every line past it is dropped and
// counted at once. When the pipe drains again, every line taken comes out whole and in order, and
// notices of what was lost add up to every line dropped.
TEST(LogWriter, AStuckDescriptorCostsDroppedLinesNeverAWait) {
  Pipe pipe;
  LogWriter writer(pipe.fds[1], 8 * 1024);
  const std::string filler(200, 'x');
  constexpr int kRefusals = 100;
  std::vector<int> accepted;
  int refused = 0;
  // Bounded: far more than a pipe's buffer (64 KiB by default, 1 MiB at most) and the queue hold.
  for (int i = 0; i < 100000 && refused < kRefusals; ++i) {
    if (writer.Submit(LogLevel::Info, std::to_string(i) + " " + filler)) {
      accepted.push_back(i);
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

  // "2027-01-03T16:00:00Z info <i> xxx..." or "... warning <n> log lines dropped: ..."
  std::vector<int> written;
  std::uint64_t reportedLost = 0;
  for (const std::string& line : Lines(out)) {
    ASSERT_GT(line.size(), 21u) << line;
    const std::string rest = line.substr(21);
    if (rest.starts_with("warning ")) {
      const std::size_t words = rest.find(" log lines dropped");
      ASSERT_NE(words, std::string::npos) << line;
      reportedLost += std::stoull(rest.substr(8, words - 8));
    } else {
      ASSERT_TRUE(rest.starts_with("info ")) << line;
      const std::size_t space = rest.find(' ', 5);
      ASSERT_NE(space, std::string::npos) << line;
      EXPECT_EQ(rest.substr(space + 1), filler) << line;
      written.push_back(std::stoi(rest.substr(5, space - 5)));
    }
  }
  EXPECT_EQ(written, accepted);
  EXPECT_EQ(reportedLost, static_cast<std::uint64_t>(kRefusals));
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
