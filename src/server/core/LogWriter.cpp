#include "server/core/LogWriter.hpp"

#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>

#include <unistd.h>

namespace server {
namespace {

struct Entry {
  LogLevel level;
  std::chrono::system_clock::time_point at;
  std::string text;
};

void Append(std::string& out, LogLevel level, std::chrono::system_clock::time_point at, std::string_view text) {
  const auto seconds = std::chrono::system_clock::to_time_t(at);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  out.append(stamp, length).append(1, ' ').append(LogLevelName(level)).append(1, ' ').append(text).append(1, '\n');
}

// All of `bytes`, or false when the descriptor refuses them (closed, or an error other than an
// interruption): those lines are lost either way.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

// What the caller and the writer's thread share; the thread holds it too, so a thread left to
// finish alone after Stop() ran out of time still finds it.
struct LogWriter::Shared {
  int fd = -1;
  std::size_t capacity = 0;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable done;
  std::deque<Entry> queue;
  std::size_t queuedBytes = 0;
  std::uint64_t dropped = 0;      // in all
  std::uint64_t unreported = 0;   // not yet written as a line of its own
  std::uint64_t queued = 0;       // lines taken, ever
  std::uint64_t written = 0;      // of those, written (or given up on)
  bool stopping = false;
  bool finished = false;

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stopping || !queue.empty() || unreported > 0; });
      if (queue.empty() && unreported == 0) break;  // stopping, and all written
      std::deque<Entry> batch;
      batch.swap(queue);
      queuedBytes = 0;
      const std::uint64_t lost = unreported;
      unreported = 0;
      const std::uint64_t upTo = queued;
      lock.unlock();
      std::string out;
      for (const Entry& entry : batch) Append(out, entry.level, entry.at, entry.text);
      if (lost > 0) {
        Append(out, LogLevel::Warning, std::chrono::system_clock::now(),
               std::to_string(lost) + " log lines dropped: the log was written slower than it was made");
      }
      WriteAll(fd, out);
      lock.lock();
      written = upTo;
      done.notify_all();
    }
    finished = true;
    done.notify_all();
  }
};

LogWriter::LogWriter(int fd, std::size_t capacityBytes) : shared_(std::make_shared<Shared>()) {
  shared_->fd = fd;
  shared_->capacity = capacityBytes;
  thread_ = std::thread([shared = shared_] { shared->Run(); });
}

LogWriter::~LogWriter() { Stop(kFlushDeadline); }

bool LogWriter::Submit(LogLevel level, std::string_view text) {
  Shared& s = *shared_;
  {
    std::lock_guard lock(s.mutex);
    // A line counts its text and the stamp around it.
    const std::size_t bytes = text.size() + 32;
    if (s.stopping || s.queuedBytes + bytes > s.capacity) {
      ++s.dropped;
      if (!s.stopping) ++s.unreported;
      return false;
    }
    s.queue.push_back({level, std::chrono::system_clock::now(), std::string(text)});
    s.queuedBytes += bytes;
    ++s.queued;
    // A queue already waiting means the thread is awake or about to take it: no wake-up needed.
    if (s.queue.size() > 1) return true;
  }
  s.wake.notify_one();
  return true;
}

bool LogWriter::Flush(std::chrono::milliseconds deadline) {
  Shared& s = *shared_;
  std::unique_lock lock(s.mutex);
  const std::uint64_t target = s.queued;
  return s.done.wait_for(lock, deadline, [&] { return s.written >= target || s.finished; });
}

void LogWriter::Stop(std::chrono::milliseconds deadline) {
  if (!thread_.joinable()) return;
  Shared& s = *shared_;
  bool finished = false;
  {
    std::unique_lock lock(s.mutex);
    s.stopping = true;
    s.wake.notify_one();
    finished = s.done.wait_for(lock, deadline, [&] { return s.finished; });
  }
  // A descriptor that takes nothing holds the thread in write(): it is left to finish alone
  // rather than hold the process's exit.
  if (finished) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

std::uint64_t LogWriter::Dropped() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->dropped;
}

}  // namespace server
