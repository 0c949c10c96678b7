/*
 * Buffers log lines in one process-wide list under a single mutex: Post appends, Drain takes the
 * whole batch and writes it, and a process-state reset discards what was not yet drained.
 */
#include "game/shell/push/MainThreadLog.hpp"

#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/ProcessState.hpp"

namespace game::push {
namespace {

struct Pending {
  engine::LogLevel level;
  std::string line;
};

std::mutex& Lock() {
  static std::mutex mutex;
  return mutex;
}
std::vector<Pending>& Lines() {
  static std::vector<Pending> lines;
  return lines;
}

const bool kRegistered = engine::ProcessState::Register("push::MainThreadLog", [] {
  std::lock_guard guard(Lock());
  Lines().clear();
});

}  // namespace

void MainThreadLog::Post(engine::LogLevel level, std::string line) {
  std::lock_guard guard(Lock());
  Lines().push_back({level, std::move(line)});
}

void MainThreadLog::Drain() {
  std::vector<Pending> lines;
  {
    std::lock_guard guard(Lock());
    // Leaves the shared list empty, so the writing below runs unlocked and lines posted meanwhile
    // wait for the next Drain.
    lines.swap(Lines());
  }
  for (const Pending& pending : lines) engine::Log::Write(pending.level, pending.line);
}

bool MainThreadLog::Empty() {
  std::lock_guard guard(Lock());
  return Lines().empty();
}

}  // namespace game::push
